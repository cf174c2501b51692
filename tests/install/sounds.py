"""The example projects' sounds, made with sox and espeak-ng, and what an
independent reading of each WAV finds in it."""

import os
import struct
import subprocess
import zlib

# name in the examples -> how it is made
SOUNDS = {
    "chime.wav": ["sox", "-n", "-r", "16000", "-b", "16", "-c", "1", "{path}", "synth", "0.2", "sine", "880"],
    "low-battery.wav": ["sox", "-n", "-r", "8000", "-b", "8", "-c", "2", "{path}", "synth", "0.3", "square", "300"],
    "hello.wav": ["espeak-ng", "-w", "{path}", "hello"],
}


def make_sounds(folder):
    os.makedirs(folder, exist_ok=True)
    for name, command in SOUNDS.items():
        subprocess.run([part.replace("{path}", os.path.join(folder, name)) for part in command], check=True,
                       capture_output=True, timeout=60)


def read_wav(path):
    """(sample rate, channels, bits per sample, sample bytes): the fmt chunk
    and the data chunk, found by walking the chunks."""
    with open(path, "rb") as f:
        wav = f.read()
    position, fmt, data = 12, None, None
    while position + 8 <= len(wav) and data is None:
        name, size = wav[position:position + 4], struct.unpack_from("<I", wav, position + 4)[0]
        body = wav[position + 8:position + 8 + size]
        if name == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif name == b"data":
            data = body
        position += 8 + size + (size & 1)
    return fmt[2], fmt[1], fmt[5], data


def report_line(name, path):
    """The line the sound board prints for a sound."""
    rate, channels, bits, data = read_wav(path)
    return "%s %d %d %d %d %08x" % (name, len(data), rate, channels, bits, zlib.crc32(data))
