#!/usr/bin/env python3
"""Draws the web app's icons (a ring holder's coloured rings on a board tile) as PNG files.

usage: web-icons.py OUT_DIR
"""
import math
import struct
import sys
import zlib
from pathlib import Path

BACKGROUND = (29, 63, 122)
TILE = (219, 227, 240)
ROD = (43, 43, 54)
RINGS = [(230, 57, 70), (46, 170, 90), (52, 120, 230), (245, 150, 40), (236, 92, 170), (140, 82, 200)]


def blend(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def cover(d, soft):
    """Coverage of a shape at signed distance d (negative inside), smoothed over `soft` pixels."""
    return max(0.0, min(1.0, 0.5 - d / soft))


def rounded_box(x, y, cx, cy, half, radius):
    qx, qy = abs(x - cx) - (half - radius), abs(y - cy) - (half - radius)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius


def pixel(x, y, size, maskable):
    s = size
    # a maskable icon is cropped to a circle of 80 %: everything stays inside it
    scale = 0.78 if maskable else 1.0
    c = (BACKGROUND if maskable else (0, 0, 0))
    alpha = 1.0 if maskable else cover(rounded_box(x, y, s / 2, s / 2, s / 2, s * 0.2), 1.0)
    col = BACKGROUND
    tile = rounded_box(x, y, s / 2, s * 0.56, s * 0.34 * scale, s * 0.06 * scale)
    col = blend(col, TILE, cover(tile, 1.0))
    # the rod: an arch from left to right
    cx, cy, r = s / 2, s * 0.70, s * 0.24 * scale
    d = math.hypot(x - cx, y - cy)
    if y < cy:
        col = blend(col, ROD, cover(abs(d - r) - s * 0.018 * scale, 1.0))
    # rings along the arch, seen from above: flat ellipses
    for i, ring in enumerate(RINGS):
        a = math.pi * (0.9 - i * 0.16)
        rx, ry = cx + r * math.cos(a), cy - r * math.sin(a)
        ex, ey = (x - rx) / (s * 0.095 * scale), (y - ry) / (s * 0.055 * scale)
        e = math.hypot(ex, ey)
        ring_d = abs(e - 0.72) * s * 0.07 * scale - s * 0.02 * scale
        col = blend(col, ring, cover(ring_d, 1.2))
    return tuple(int(round(v)) for v in col) + (int(round(alpha * 255)),)


def png(path, size, maskable):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(x + 0.5, y + 0.5, size, maskable))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in (180, 192, 512):
        png(out / f"icon-{size}.png", size, False)
    png(out / "icon-maskable-512.png", 512, True)


if __name__ == "__main__":
    main()
