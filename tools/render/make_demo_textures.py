#!/usr/bin/env python3
"""Writes the pictures of the render demo scene (content/textures, content/sprites).

Made by us, no outside art: a checker for the ground and a two-icon sprite sheet. Run from the repository root; the output is committed.
"""
import argparse
import math
import struct
import zlib
from pathlib import Path


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) with y = 0 at the top row."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def checker(x, y):
    light = ((x // 8) + (y // 8)) % 2 == 0
    return (200, 200, 190, 255) if light else (120, 130, 120, 255)


def icons(x, y):
    # Left 32x32: a gold coin; right 32x32: a green diamond.
    cx, cy = (16, 16) if x < 32 else (48, 16)
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    if x < 32:
        r = math.hypot(dx, dy)
        if r < 13:
            shade = 255 if r < 9 else 215
            return (shade, int(shade * 0.8), 40, 255)
        return (0, 0, 0, 0)
    if abs(dx) + abs(dy) < 14:
        return (60, 200, 90, 255)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    argparse.ArgumentParser(description=__doc__.splitlines()[0]).parse_args()
    root = Path(__file__).resolve().parents[2] / "content"
    write_png(root / "textures" / "demo_checker.png", 64, 64, checker)
    write_png(root / "sprites" / "demo_icons.png", 64, 32, icons)
