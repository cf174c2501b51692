#!/usr/bin/env python3
"""make_seeds.py FOLDER: small WAVs of the layouts the export must handle, as
the fuzzer's starting corpus."""

import os
import struct
import sys


def chunk(name, body):
    return name + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def riff(chunks):
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


pcm = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
samples = bytes(range(256)) * 24
seeds = {
    "canonical.wav": riff(chunk(b"fmt ", pcm) + chunk(b"data", samples)),
    "empty-data.wav": riff(chunk(b"fmt ", pcm) + chunk(b"data", b"")),
    "fmt18.wav": riff(chunk(b"fmt ", pcm + b"\0\0") + chunk(b"data", samples[:99])),
    "extensible.wav": riff(chunk(b"fmt ", pcm + struct.pack("<H", 22) + bytes(22)) + chunk(b"data", samples[:40])),
    "list.wav": riff(chunk(b"fmt ", pcm) + chunk(b"LIST", b"INFOISFT" + bytes(90)) + chunk(b"data", samples[:23])),
    "truncated.wav": riff(chunk(b"fmt ", pcm)) + b"data" + struct.pack("<I", 50000) + samples[:300],
    "streaming.wav": riff(chunk(b"fmt ", pcm)) + b"data" + struct.pack("<I", 0xFFFFFFFF) + samples,
    "marker-only.txt": b"plain text, adda" + struct.pack("<I", 7) + b"payload",
    "short.wav": b"RIFF\x04\0\0\0WAVE",
}
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
