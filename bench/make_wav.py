#!/usr/bin/env python3
"""make_wav.py PATH MIB: a canonical 16-bit mono WAV whose data chunk holds
MIB mebibytes of varied sample bytes."""

import struct
import sys

path, mebibytes = sys.argv[1], int(sys.argv[2])
size = mebibytes << 20
block = bytes((i * 131 + (i >> 8) * 7) & 0xFF for i in range(1 << 16))
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + size) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 44100, 88200, 2, 16) + b"data" + struct.pack("<I", size))
    for _ in range(size // len(block)):
        f.write(block)
