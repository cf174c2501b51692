"""Seed inputs for the decoder fuzzers: small well-formed IMA ADPCM data and
QOA files, with the parameter bytes each fuzzer reads first.

    python3 make_decoder_seeds.py FOLDER
"""

import os
import random
import struct
import sys


def ima_seed(rng, channels, block_units, frames, blocks):
    block_align = 4 * channels * (2 + block_units)
    data = bytearray()
    for _ in range(blocks):
        for _ in range(channels):
            data += struct.pack("<hBB", rng.randint(-32768, 32767), rng.randint(0, 88), 0)
        data += bytes(rng.getrandbits(8) for _ in range(block_align - 4 * channels))
    parameters = bytes([channels - 1, block_units, 0, frames & 0xFF, frames >> 8, rng.randint(0, 96),
                        rng.getrandbits(8), rng.getrandbits(8)])
    return parameters + bytes(data)


def qoa_seed(rng, channels, samples):
    out = bytearray(b"qoaf" + struct.pack(">I", samples))
    left = samples
    while left > 0:
        n = min(5120, left)
        slices = (n + 19) // 20
        out += struct.pack(">BBHHH", channels, 0, 44100, n, 8 + 16 * channels + 8 * slices * channels)
        for _ in range(channels):
            out += struct.pack(">4h4h", 0, 0, 0, 0, 0, 0, -8192, 16384)
        out += bytes(rng.getrandbits(8) for _ in range(8 * slices * channels))
        left -= n
    return bytes([rng.randint(0, 96), rng.getrandbits(8), rng.getrandbits(8)]) + bytes(out)


def main(folder):
    rng = random.Random(1)
    for name in ("ima_adpcm", "qoa"):
        os.makedirs(os.path.join(folder, name), exist_ok=True)
    seeds = {
        "ima_adpcm/mono": ima_seed(rng, 1, 1, 40, 3),
        "ima_adpcm/stereo": ima_seed(rng, 2, 3, 90, 3),
        "ima_adpcm/large-block": ima_seed(rng, 1, 60, 1000, 2),
        "qoa/mono": qoa_seed(rng, 1, 45),
        "qoa/stereo": qoa_seed(rng, 2, 301),
        "qoa/mono-two-frames": qoa_seed(rng, 1, 5121),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
