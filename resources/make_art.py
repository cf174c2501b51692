#!/usr/bin/env python3
"""Draws Quendrel's icon (64x64, 32 bits per pixel) and banner (300x94, 24 bits
per pixel, uncompressed) and writes Quendrel.ico and banner.bmp beside this
script. Run it again after changing the artwork; the outputs are checked in."""

import math
import os
import struct

NAVY = (20, 33, 61)
TEAL = (31, 111, 139)
AMBER = (252, 163, 17)
WHITE = (245, 245, 240)
PALE = (190, 215, 225)

# A 5x7 pixel font for the letters the banner uses.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    " ": ["00000"] * 7,
}


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[(fill[0], fill[1], fill[2], 255) for _ in range(width)] for _ in range(height)]

    def put(self, x, y, color, alpha=255):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = (color[0], color[1], color[2], alpha)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.put(x, y, color)

    def text(self, x, y, words, scale, color, gap):
        for letter in words:
            for row, bits in enumerate(GLYPHS[letter]):
                for column, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + column * scale, y + row * scale,
                                  x + (column + 1) * scale, y + (row + 1) * scale, color)
            x += 5 * scale + gap


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def wave_heights(count, peak):
    """Bar heights of a decaying beep, as a recorder's level meter draws it."""
    return [max(2, round(peak * abs(math.sin(i * 0.55)) * (0.35 + 0.65 * math.exp(-((i - count * 0.4) / (count * 0.3)) ** 2))))
            for i in range(count)]


def banner():
    canvas = Canvas(300, 94, NAVY)
    for y in range(94):
        canvas.rect(0, y, 300, y + 1, mix(NAVY, TEAL, y / 93))
    canvas.text(18, 12, "QUENDREL", 4, WHITE, 4)
    canvas.text(20, 48, "WAV TO C HEADER", 2, PALE, 2)
    centre = 80
    for i, height in enumerate(wave_heights(47, 10)):
        x = 12 + i * 6
        canvas.rect(x, centre - height, x + 4, centre + height, AMBER)
    return canvas


def icon():
    canvas = Canvas(64, 64, NAVY)
    radius = 12
    for y in range(64):
        for x in range(64):
            # Transparent outside a rounded square.
            dx = max(radius - x, x - (63 - radius), 0)
            dy = max(radius - y, y - (63 - radius), 0)
            if dx * dx + dy * dy > radius * radius:
                canvas.put(x, y, (0, 0, 0), 0)
            else:
                canvas.put(x, y, mix(NAVY, TEAL, y / 63))
    for i, height in enumerate(wave_heights(9, 22)):
        x = 6 + i * 6
        canvas.rect(x, 32 - height, x + 4, 32 + height, AMBER)
    return canvas


def bmp_24(canvas):
    row_size = (canvas.width * 3 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(canvas.height)):
        row = b"".join(bytes((b, g, r)) for r, g, b, _ in canvas.pixels[y])
        rows += row + bytes(row_size - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return header + info + rows


def ico_32(canvas):
    size = canvas.width
    colors = b"".join(bytes((b, g, r, a)) for y in reversed(range(size)) for r, g, b, a in canvas.pixels[y])
    mask_row = (size + 31) // 32 * 4
    mask = b""
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            if canvas.pixels[y][x][3] == 0:
                bits |= 1 << (size - 1 - x)
        mask += bits.to_bytes(size // 8, "big") + bytes(mask_row - size // 8)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colors) + len(mask), 0, 0, 0, 0)
    image = info + colors + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                                          len(image), 6 + 16)
    return directory + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "banner.bmp"), "wb") as f:
        f.write(bmp_24(banner()))
    with open(os.path.join(here, "Quendrel.ico"), "wb") as f:
        f.write(ico_32(icon()))


if __name__ == "__main__":
    main()
