#!/usr/bin/env python3
"""Shrinks 8-bit RGB/RGBA PNGs by a whole factor (box filter), standard library only:

    tools/screenshots/shrink_png.py FACTOR IN.png OUT.png

Used for the picture strips under docs/screenshots/, which keep the game's frames at a
quarter of their size so that the repository stays small. Writes RGB, no alpha.
"""
import argparse
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB/RGBA, non-interlaced" % path)
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def shrink(width, height, bpp, rows, factor):
    w, h = width // factor, height // factor
    out = []
    n = factor * factor
    for y in range(h):
        sums = [0] * (w * 3)
        for dy in range(factor):
            row = rows[y * factor + dy]
            for x in range(w):
                base = x * factor * bpp
                for dx in range(factor):
                    p = base + dx * bpp
                    sums[3 * x] += row[p]
                    sums[3 * x + 1] += row[p + 1]
                    sums[3 * x + 2] += row[p + 2]
        out.append(bytes((s + n // 2) // n for s in sums))
    return w, h, out


def write_png(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("factor", type=int, help="keep one pixel in FACTOR along each side")
    ap.add_argument("source", help="PNG to read")
    ap.add_argument("target", help="PNG to write")
    args = ap.parse_args()
    write_png(args.target, *shrink(*read_png(args.source), args.factor))


if __name__ == "__main__":
    main()
