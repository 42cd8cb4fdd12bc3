#!/usr/bin/env python3
"""Draws the application icon and writes it as raw RGBA pixels and as PNG files.

    python3 tools/make_icons.py [assets/icons]

The picture is 32 x 32: a dark square in the start page's background colour with a slightly bluer
frame, and a small light-grey mark in its middle. The larger PNG files are the same picture scaled up
by whole factors (nearest neighbour), so every size shows exactly the same shapes.
"""

import os
import struct
import sys
import zlib

SIZE = 32
BACKGROUND = (10, 10, 15)
FRAME = (6, 9, 14)

# The mark, drawn from column 8 and row 13. Each character is one pixel: "." leaves the background,
# the digits pick a grey from SHADES (3 is the brightest).
MARK_ORIGIN = (8, 13)
MARK = [
    "3.3.33..3.3.33.",
    "3.3.3.3.3.3.3.3",
    "333.331.3.3.331",
    "3.3.3.3.12221.3",
]
SHADES = {"1": (128, 129, 130), "2": (160, 161, 161), "3": (186, 187, 187)}


def draw():
    """Returns the picture as rows of (r, g, b, a) tuples, top row first."""
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            on_frame = x in (0, SIZE - 1) or y in (0, SIZE - 1)
            row.append((*(FRAME if on_frame else BACKGROUND), 255))
        pixels.append(row)
    left, top = MARK_ORIGIN
    for dy, line in enumerate(MARK):
        for dx, cell in enumerate(line):
            if cell != ".":
                pixels[top + dy][left + dx] = (*SHADES[cell], 255)
    return pixels


def scale(pixels, factor):
    return [[p for p in row for _ in range(factor)] for row in pixels for _ in range(factor)]


def raw_rgba(pixels):
    return bytes(channel for row in pixels for p in row for channel in p)


def png(pixels):
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    # Colour type 6 (RGBA), 8 bits per sample; each scanline starts with filter type 0 (none).
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    scanlines = b"".join(b"\x00" + raw_rgba([row]) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(scanlines, 9)) +
            chunk(b"IEND", b""))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "icons")
    os.makedirs(out_dir, exist_ok=True)
    pixels = draw()
    outputs = {
        "32x32.rgba": raw_rgba(pixels),
        "32x32.png": png(pixels),
        "128x128.png": png(scale(pixels, 4)),
        "128x128@2x.png": png(scale(pixels, 8)),
    }
    for name, data in outputs.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
