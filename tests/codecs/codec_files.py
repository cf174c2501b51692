"""The codecs' arrays as files other programs read, those programs' decoders
and encoders, and the measure of a decoded sound: written from the formats'
descriptions (WAVE format 0x11 with its "fact" chunk; QOA's own stream)."""

import json
import os
import struct
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import qoa_format  # noqa: E402


def riff(chunks):
    body = b"".join(name + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
                    for name, data in chunks)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


def ima_wav(array: bytes, constants: dict, name: str) -> bytes:
    """An IMA ADPCM array as a WAV: format 0x11, cbSize 2 and the frames a
    block holds, a "fact" chunk with the true frames."""
    c = lambda suffix: constants[name.upper() + suffix]  # noqa: E731
    channels, rate, align, per_block = c("_CHANNELS"), c("_SAMPLE_RATE"), c("_BLOCK_ALIGN"), c("_FRAMES_PER_BLOCK")
    fmt = struct.pack("<HHIIHHHH", 0x11, channels, rate, rate * align // per_block, align, 4, 2, per_block)
    return riff([(b"fmt ", fmt), (b"fact", struct.pack("<I", c("_FRAMES"))), (b"data", array)])


def wav_chunks(data: bytes):
    """{chunk id: body} of a RIFF/WAVE file (the first of each id)."""
    found, at = {}, 12
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        found.setdefault(name, data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    return found


def fmt_of(path):
    """(format tag, channels, rate, block align, bits) of a WAV's fmt chunk."""
    with open(path, "rb") as f:
        fmt = wav_chunks(f.read())[b"fmt "]
    tag, channels, rate, _, align, bits = struct.unpack("<HHIIHH", fmt[:16])
    return tag, channels, rate, align, bits


def pcm16_of(path):
    """A 16-bit PCM WAV's samples, a row a frame."""
    with open(path, "rb") as f:
        chunks = wav_chunks(f.read())
    tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", chunks[b"fmt "][:16])
    assert (tag, bits) == (1, 16), (tag, bits)
    return np.frombuffer(chunks[b"data"], "<i2").reshape(-1, channels)


def decode_with_sox(path, out):
    subprocess.run(["sox", path, "-e", "signed", "-b", "16", out], check=True, capture_output=True)
    return pcm16_of(out)


def decode_with_sndfile(path, out):
    subprocess.run(["sndfile-convert", "-pcm16", path, out], check=True, capture_output=True)
    return pcm16_of(out)


def snr(decoded, reference):
    """Signal to noise in dB of `decoded` against `reference`, over the
    reference's frames."""
    reference = reference.astype(np.float64)
    noise = decoded[:len(reference)].astype(np.float64) - reference
    return 10 * np.log10(np.sum(reference ** 2) / max(np.sum(noise ** 2), 1e-9))


# IMA ADPCM's standard decoder, from its description: the tables and the
# arithmetic every WAVE decoder shares. A third decoder beside sox and
# libsndfile, and the model of what our C decoder must give.
STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
         107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
         876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428,
         4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
         22385, 24623, 27086, 29794, 32767]
INDEX_CHANGES = [-1, -1, -1, -1, 2, 4, 6, 8]


def decode_ima(array: bytes, channels: int, align: int, frames=None, steps=None, codes_out=None):
    """The frames of an IMA ADPCM array, a row a frame; `steps` and
    `codes_out`, if given, are filled likewise with the step size and the
    code each sample was decoded with."""
    per_block = 2 * (align // channels - 4) + 1
    out = np.zeros((len(array) // align * per_block, channels), np.int16)
    for extra in (steps, codes_out):
        if extra is not None:
            extra.resize(out.shape, refcheck=False)
    for b in range(len(array) // align):
        block = array[b * align:(b + 1) * align]
        for c in range(channels):
            sample, index = struct.unpack("<hB", block[4 * c:4 * c + 3])
            if index > 88:
                raise ValueError("block %d: step index %d" % (b, index))
            row = b * per_block
            out[row, c] = sample
            codes = []
            for g in range((per_block - 1) // 8):
                start = 4 * channels + 4 * (g * channels + c)
                for byte in block[start:start + 4]:
                    codes += [byte & 15, byte >> 4]
            for k, code in enumerate(codes):
                step = STEPS[index]
                if steps is not None:
                    steps[row + 1 + k, c] = step
                if codes_out is not None:
                    codes_out[row + 1 + k, c] = code
                diff = step >> 3
                if code & 4:
                    diff += step
                if code & 2:
                    diff += step >> 1
                if code & 1:
                    diff += step >> 2
                sample = max(-32768, min(32767, sample - diff if code & 8 else sample + diff))
                index = max(0, min(88, index + INDEX_CHANGES[code & 7]))
                out[row + 1 + k, c] = sample
    return out if frames is None else out[:frames]


def qoa_tool(*arguments):
    environment = dict(os.environ, QOA_FORMAT_PREFIX=qoa_format.node_modules())
    result = subprocess.run(["node", os.path.join(HERE, "qoa_tool.mjs"), *arguments], check=True,
                            capture_output=True, env=environment)
    return result.stdout


def decode_with_qoa_format(path, out):
    """(header fields, frames) of a QOA file as qoa-format decodes it."""
    info = json.loads(qoa_tool("decode", path, out))
    with open(out, "rb") as f:
        return info, np.frombuffer(f.read(), "<i2").reshape(-1, info["channels"])


def encode_with_qoa_format(samples, rate, raw, out):
    with open(raw, "wb") as f:
        f.write(np.ascontiguousarray(samples, "<i2").tobytes())
    qoa_tool("encode", raw, str(samples.shape[1]), str(rate), out)


# QOA's decoder, from its description: the model of what qoa-format and our C
# decoder must give.
SCALE_FACTORS = [1, 7, 21, 45, 84, 138, 211, 304, 421, 562, 731, 928, 1157, 1419, 1715, 2048]


def dequantized(scale, residual):
    value = SCALE_FACTORS[scale] * [0.75, -0.75, 2.5, -2.5, 4.5, -4.5, 7, -7][residual]
    return int(np.sign(value) * np.floor(abs(value) + 0.5))  # half away from zero


def decode_qoa(stream: bytes):
    """(channels, rate, frames a row each) of a QOA stream; raises ValueError
    where it breaks the format."""
    if stream[:4] != b"qoaf":
        raise ValueError("no qoaf")
    total = struct.unpack(">I", stream[4:8])[0]
    rows, at, rate, channels = [], 8, None, None
    while at < len(stream):
        channels, rate_high, rate_low, count, size = struct.unpack(">BBHHH", stream[at:at + 8])
        rate = rate_high << 16 | rate_low
        slices = (count + 19) // 20
        if size != 8 + 16 * channels + 8 * slices * channels or at + size > len(stream):
            raise ValueError("frame at %d: size %d" % (at, size))
        state = []
        for c in range(channels):
            values = struct.unpack(">8h", stream[at + 8 + 16 * c:at + 24 + 16 * c])
            state.append((list(values[:4]), list(values[4:])))
        frame = np.zeros((count, channels), np.int16)
        words = at + 8 + 16 * channels
        for s in range(slices):
            for c in range(channels):
                word = struct.unpack(">Q", stream[words + 8 * (s * channels + c):words + 8 * (s * channels + c) + 8])[0]
                history, weights = state[c]
                scale = word >> 60
                for i in range(min(20, count - 20 * s)):
                    residual = dequantized(scale, (word >> (57 - 3 * i)) & 7)
                    predicted = sum(h * w for h, w in zip(history, weights)) >> 13
                    sample = max(-32768, min(32767, predicted + residual))
                    delta = residual >> 4
                    weights[:] = [w + (-delta if h < 0 else delta) for h, w in zip(history, weights)]
                    history[:] = history[1:] + [sample]
                    frame[20 * s + i, c] = sample
        rows.append(frame)
        at += size
    decoded = np.concatenate(rows) if rows else np.zeros((0, 1), np.int16)
    if len(decoded) != total:
        raise ValueError("%d frames, the header says %d" % (len(decoded), total))
    return channels, rate, decoded
