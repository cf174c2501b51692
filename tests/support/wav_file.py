"""An independent reading of WAV files for the tests: the chunks walked from
offset 12 (4-byte id, 4-byte little-endian size, body padded to an even
length), the fmt chunk's fields and the first data chunk."""

import struct
from collections import namedtuple

Wav = namedtuple("Wav", "format_tag channels rate byte_rate block_align bits encoding data_offset data")


def chunks(wav: bytes):
    """(id, body offset, size) of each chunk whose header is in the file."""
    position = 12
    while position + 8 <= len(wav):
        name = wav[position:position + 4]
        size = struct.unpack_from("<I", wav, position + 4)[0]
        yield name, position + 8, size
        position += 8 + size + (size & 1)


def parse_wav(wav: bytes) -> Wav:
    """The fmt chunk before the first data chunk, and that data chunk's bytes
    (as far as the file holds them). `encoding` is the format tag, for
    WAVE_FORMAT_EXTENSIBLE the tag its sub-format GUID carries."""
    fmt = None
    for name, offset, size in chunks(wav):
        if name == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", wav, offset)
            encoding = fmt[0]
            if fmt[0] == 0xFFFE and size >= 40:
                encoding = struct.unpack_from("<H", wav, offset + 24)[0]
        elif name == b"data":
            return Wav(*fmt, encoding, offset, wav[offset:offset + size])
    raise AssertionError("no fmt chunk before a data chunk")


def read_wav(path) -> Wav:
    with open(path, "rb") as f:
        return parse_wav(f.read())


def make_wav(samples: bytes, rate=8000, channels=1, bits=16) -> bytes:
    """A PCM WAV of these sample bytes: RIFF header, a 16-byte fmt chunk, one
    data chunk."""
    block_align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block_align, block_align, bits)
    data = samples + (b"\0" if len(samples) % 2 else b"")
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def with_sampler_chunk(wav: bytes, loops, claimed=None, cut=0) -> bytes:
    """`wav` with a smpl chunk after its other chunks: the nine fields of the
    sampler's header, claiming `claimed` loops (as many as `loops` unless
    said), then a 24-byte record for each (start, end) of `loops`, the end
    counted in as the chunk counts it; `cut` bytes of the body left off, its
    size field saying so. The RIFF size field follows."""
    rate = parse_wav(wav).rate
    body = struct.pack("<9I", 0, 0, 10 ** 9 // rate, 60, 0, 0, 0, len(loops) if claimed is None else claimed, 0)
    for number, (start, end) in enumerate(loops):
        body += struct.pack("<6I", number, 0, start, end, 0, 0)
    body = body[:len(body) - cut]
    chunk = b"smpl" + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
    riff = wav[8:] + chunk
    return b"RIFF" + struct.pack("<I", len(riff)) + riff
