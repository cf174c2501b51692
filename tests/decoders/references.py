"""The tools the firmware decoders are held to, and the sounds they share.

IMA ADPCM WAVs are made and decoded by sox and by libsndfile
(sndfile-convert); QOA files are made and decoded by qoa-format from npm
(tests/support/qoa_format.py installs it once a run).
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import qoa_format  # noqa: E402
from wav_file import chunks  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, timeout=600, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(map(str, command)), result.returncode,
                                                        result.stdout.decode(errors="replace"),
                                                        result.stderr.decode(errors="replace")))
    return result.stdout


def missing(*programs):
    """The programs of `programs` not on PATH, for a skip's reason."""
    return [p for p in programs if shutil.which(p) is None]


def samples(frames, channels, seed):
    """A test sound: tones with noise, then a stretch of full-scale jumps
    that drive both decoders into clipping."""
    rng = random.Random(seed)
    out = []
    for i in range(frames):
        for c in range(channels):
            if i < frames * 2 // 3:
                v = int(20000 * math.sin(i * 0.05 * (c + 1)) + rng.randint(-3000, 3000))
            else:
                v = rng.choice([-32768, 32767, 0, rng.randint(-32768, 32767)])
            out.append(max(-32768, min(32767, v)))
    return out


def write_wav(path, frames, channels, rate=22050, seed=1):
    pcm = samples(frames, channels, seed)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))
    return struct.pack("<%dh" % len(pcm), *pcm)


def ima_chunks(path):
    """(channels, block_align, fact frames, data bytes) of an IMA ADPCM WAV."""
    with open(path, "rb") as f:
        wav = f.read()
    found = {}
    for name, offset, size in chunks(wav):
        found[name] = (offset, size)
    offset, _ = found[b"fmt "]
    tag, channels, _, _, block_align = struct.unpack_from("<HHIIH", wav, offset)
    assert tag == 0x11, "format tag %#x" % tag
    fact = struct.unpack_from("<I", wav, found[b"fact"][0])[0]
    offset, size = found[b"data"]
    return channels, block_align, fact, wav[offset:offset + size]


def sox_encode(source, target):
    run(["sox", "-D", source, "-e", "ima-adpcm", target])


def sox_decode(path):
    return run(["sox", "-D", path, "-e", "signed", "-b", "16", "-t", "raw", "-"])


def sndfile_encode(source, target):
    run(["sndfile-convert", "-ima-adpcm", source, target])


def sndfile_decode(path, folder):
    target = os.path.join(folder, os.path.basename(path) + ".pcm16.wav")
    run(["sndfile-convert", "-pcm16", path, target])
    with wave.open(target) as w:
        return w.readframes(w.getnframes())


def qoa_encode(pcm, channels, rate, target, folder):
    raw = os.path.join(folder, os.path.basename(target) + ".in.raw")
    with open(raw, "wb") as f:
        f.write(pcm)
    run(["node", os.path.join(HERE, "qoa_format.mjs"), "encode", raw, str(channels), str(rate), target],
        env=dict(os.environ, QOA_FORMAT_MODULES=qoa_format.node_modules()))


def qoa_decode(path, folder):
    raw = os.path.join(folder, os.path.basename(path) + ".out.raw")
    run(["node", os.path.join(HERE, "qoa_format.mjs"), "decode", path, raw],
        env=dict(os.environ, QOA_FORMAT_MODULES=qoa_format.node_modules()))
    with open(raw, "rb") as f:
        return f.read()


def c_array(name, data):
    """`data` as a C array definition, 16 bytes a line, with NAME_LENGTH as a
    quendrel-cli header has it."""
    lines = ["    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + "," for i in range(0, len(data), 16)]
    return "#define %s_LENGTH %du\nstatic const uint8_t %s[%d] QUENDREL_STORAGE = {\n%s\n};\n" % (
        name.upper(), len(data), name, len(data), "\n".join(lines))


def fnv1a(data):
    """FNV-1a, 32 bits, over bytes."""
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h
