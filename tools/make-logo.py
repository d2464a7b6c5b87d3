#!/usr/bin/env python3
"""Draws dravik's logo, dravik/res/ostrine.bmp: a 96 x 96 BMP of 8 bits per
pixel whose palette is the about box's logo palette (colour i: red level
i / 32, green level (i / 4) mod 8, blue level i mod 4), so every pixel shows
exactly a colour the about box allocates.

The logo: a blue disc with a lighter rim on white, a white bird's neck and
head rising from its lower left, a red eye and a red bar beneath.

Usage: python3 tools/make-logo.py [output path]"""
import math
import struct
import sys

SIZE = 96
RED_GREEN = [0, 36, 74, 110, 145, 181, 219, 255]
BLUE = [0, 84, 171, 255]


def index(red, green, blue):
    """The palette index of a colour given by its levels."""
    return red * 32 + green * 4 + blue


WHITE = index(7, 7, 3)
DEEP_BLUE = index(0, 1, 2)
RIM_BLUE = index(0, 4, 3)
RED = index(7, 0, 0)
GREY = index(5, 5, 2)


def pixel(x, y):
    """The palette index at (x, y), y counted from the top."""
    cx, cy = 47.5, 47.5
    r = math.hypot(x - cx, y - cy)
    if r > 45:
        return WHITE
    if r > 40:
        return RIM_BLUE
    # The neck: a band along a curve from the lower left up to the head.
    t = (y - 20) / 56.0
    if 0 <= t <= 1:
        neck_x = 34 + 14 * (1 - t) ** 2 + 4 * t
        if abs(x - neck_x) < 5 - 2 * t:
            return WHITE
    # The head and beak.
    if math.hypot(x - 44, y - 22) < 8:
        if math.hypot(x - 46, y - 20) < 2:
            return RED
        return WHITE
    if 50 <= x <= 64 and 20 <= y <= 24 and (y - 20) <= (64 - x) / 3.5:
        return GREY
    # The bar at the bottom.
    if 70 <= y <= 74 and 28 <= x <= 68:
        return RED
    return DEEP_BLUE


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "dravik/res/ostrine.bmp"
    palette = b"".join(
        struct.pack("<BBBB", BLUE[i % 4], RED_GREEN[(i // 4) % 8], RED_GREEN[i // 32], 0)
        for i in range(256))
    rows = b"".join(bytes(pixel(x, y) for x in range(SIZE)) for y in reversed(range(SIZE)))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    with open(out, "wb") as f:
        f.write(header + info + palette + rows)


if __name__ == "__main__":
    main()
