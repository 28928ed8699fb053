#!/usr/bin/env python3
"""Draws the game UI's sprite atlas: content/sprites/ui.png and its sprite list
content/sprites/ui.json.

Every picture is drawn here from simple shapes (discs, rounded boxes, polygons),
so the atlas is ours and free to ship (see content/sprites/LICENSE-ui.txt). The
text package's inline sprites use the atlas by index: 0 is the cash icon, 1 the
greyed cash icon of unaffordable prices; keep those two first.

Standard library only: the PNG is written with zlib and struct.

    python3 tools/ui-content/make_ui_sprites.py [content-dir]
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

ATLAS_W, ATLAS_H = 1024, 1024
SS = 3  # supersampling per axis for smooth edges


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied RGBA

    def blend(self, x, y, color, coverage):
        if coverage <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = color
        a *= coverage
        p = self.px[y * self.w + x]
        inv = 1.0 - a
        p[0] = r * a + p[0] * inv
        p[1] = g * a + p[1] * inv
        p[2] = b * a + p[2] * inv
        p[3] = a + p[3] * inv

    def shape(self, inside, color, box=None):
        """Fills every pixel whose supersampled points satisfy inside(x, y)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(x, y, color, hits / (SS * SS))

    def disc(self, cx, cy, r, color, inner=0.0):
        self.shape(lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color,
                   (cx - r, cy - r, cx + r, cy + r))

    def rounded(self, x0, y0, x1, y1, rad, color):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + rad), x1 - rad)
            cy = min(max(y, y0 + rad), y1 - rad)
            return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad
        self.shape(inside, color, (x0, y0, x1, y1))

    def polygon(self, points, color):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.shape(inside, color, (min(xs), min(ys), max(xs), max(ys)))

    def line(self, ax, ay, bx, by, width, color):
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)],
                     color)

    def sector(self, cx, cy, r0, r1, a0, a1, color):
        """Annulus between radii r0..r1 and directions a0..a1 (degrees, counterclockwise
        from +x, y up)."""
        def inside(x, y):
            dx, dy = x - cx, cy - y
            d2 = dx * dx + dy * dy
            if not (r0 * r0 <= d2 <= r1 * r1):
                return False
            ang = math.degrees(math.atan2(dy, dx))
            while ang < a0:
                ang += 360
            return ang <= a1
        self.shape(inside, color, (cx - r1, cy - r1, cx + r1, cy + r1))


def rgb(hexcode, alpha=1.0):
    hexcode = hexcode.lstrip("#")
    return (int(hexcode[0:2], 16) / 255, int(hexcode[2:4], 16) / 255, int(hexcode[4:6], 16) / 255,
            alpha)


WHITE = (1, 1, 1, 1)


def write_png(path, canvas):
    raw = bytearray()
    for y in range(canvas.h):
        raw.append(0)
        for x in range(canvas.w):
            r, g, b, a = canvas.px[y * canvas.w + x]
            if a > 0:
                r, g, b = r / a, g / a, b / a
            raw.extend(int(round(min(max(v, 0.0), 1.0) * 255)) for v in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Packer:
    """Shelf packing, left to right, top to bottom."""

    def __init__(self, w, h, pad=2):
        self.w, self.h, self.pad = w, h, pad
        self.x = self.y = self.shelf = 0

    def place(self, w, h):
        if self.x + w + self.pad > self.w:
            self.x, self.y, self.shelf = 0, self.y + self.shelf, 0
        if self.y + h + self.pad > self.h:
            raise SystemExit("atlas too small")
        pos = (self.x + self.pad, self.y + self.pad)
        self.x += w + self.pad
        self.shelf = max(self.shelf, h + self.pad)
        return pos


# --- the pictures; each draws into the box (ox, oy, w, h) ----------------------------------

def coin(c, ox, oy, w, h, face, rim, mark):
    cx, cy, r = ox + w / 2, oy + h / 2, w / 2 - 2
    c.disc(cx, cy, r, rim)
    c.disc(cx, cy, r - 5, face)
    c.disc(cx, cy, r - 11, rim, inner=r - 14)
    c.rounded(cx - 4, cy - r * 0.45, cx + 4, cy + r * 0.45, 3, mark)


def cash(c, ox, oy, w, h):
    coin(c, ox, oy, w, h, rgb("ffd23f"), rgb("e09b12"), rgb("fff3b0"))


def cash_grey(c, ox, oy, w, h):
    coin(c, ox, oy, w, h, rgb("b8b8b8"), rgb("808080"), rgb("e0e0e0"))


def panel(c, ox, oy, w, h):
    c.rounded(ox, oy, ox + w, oy + h, 22, WHITE)


def button(c, ox, oy, w, h):
    c.rounded(ox, oy, ox + w, oy + h, 30, WHITE)


def circle(c, ox, oy, w, h):
    c.disc(ox + w / 2, oy + h / 2, w / 2 - 1, WHITE)


def bar(c, ox, oy, w, h):
    c.rounded(ox, oy, ox + w, oy + h, 7, WHITE)


def obstacle(c, ox, oy, w, h):
    # A traffic cone.
    orange, white = rgb("ff6a13"), rgb("ffffff")
    c.rounded(ox + 10, oy + h - 16, ox + w - 10, oy + h - 4, 4, rgb("c44d0a"))
    c.polygon([(ox + w / 2 - 9, oy + 6), (ox + w / 2 + 9, oy + 6), (ox + w - 22, oy + h - 16),
               (ox + 22, oy + h - 16)], orange)
    for t0, t1 in ((0.30, 0.42), (0.58, 0.70)):
        y0, y1 = oy + 6 + (h - 22) * t0, oy + 6 + (h - 22) * t1
        half0 = 9 + (w / 2 - 31) * t0
        half1 = 9 + (w / 2 - 31) * t1
        c.polygon([(ox + w / 2 - half0, y0), (ox + w / 2 + half0, y0), (ox + w / 2 + half1, y1),
                   (ox + w / 2 - half1, y1)], white)


def star_points(cx, cy, r_out, r_in, n=5):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(-90 + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def obstacle_bonus(c, ox, oy, w, h):
    c.polygon(star_points(ox + w / 2, oy + h / 2 + 3, w / 2 - 3, w / 5), rgb("c98a00"))
    c.polygon(star_points(ox + w / 2, oy + h / 2 + 3, w / 2 - 10, w / 5 - 4), rgb("ffd23f"))


def lock(c, ox, oy, w, h):
    dark = rgb("3a3f4b")
    c.disc(ox + w / 2, oy + h * 0.38, w * 0.26, dark, inner=w * 0.16)
    c.rounded(ox + w * 0.16, oy + h * 0.4, ox + w * 0.84, oy + h * 0.92, 7, dark)
    c.disc(ox + w / 2, oy + h * 0.62, 5, rgb("c7ccd6"))
    c.rounded(ox + w / 2 - 2.5, oy + h * 0.62, ox + w / 2 + 2.5, oy + h * 0.8, 2, rgb("c7ccd6"))


def video(c, ox, oy, w, h):
    c.rounded(ox + 2, oy + 10, ox + w - 2, oy + h - 10, 10, rgb("e8344e"))
    c.polygon([(ox + w * 0.4, oy + h * 0.32), (ox + w * 0.4, oy + h * 0.68), (ox + w * 0.7, oy + h * 0.5)],
              WHITE)


def check(c, ox, oy, w, h):
    c.disc(ox + w / 2, oy + h / 2, w / 2 - 1, rgb("22b04b"))
    c.line(ox + w * 0.27, oy + h * 0.52, ox + w * 0.44, oy + h * 0.7, 8, WHITE)
    c.line(ox + w * 0.42, oy + h * 0.7, ox + w * 0.75, oy + h * 0.32, 8, WHITE)


def arrow(c, ox, oy, w, h):
    # A needle pointing up; its pivot is the hub at the bottom.
    c.polygon([(ox + w / 2, oy + 2), (ox + w - 4, oy + h - 16), (ox + 4, oy + h - 16)], rgb("20242c"))
    c.disc(ox + w / 2, oy + h - 14, w / 2 - 2, rgb("20242c"))
    c.disc(ox + w / 2, oy + h - 14, 5, rgb("ffd23f"))


# The dial's sectors by multiplier: needle direction (degrees from +x, counterclockwise)
# for an arrow angle z is 90 + z; the borders are the arrow angles 137, 37, -34, -78,
# -110 and -137.
DIAL_SECTORS = [(2, 37, 137, "4aa3ff"), (3, -34, 37, "22b04b"), (4, -78, -34, "ffd23f"),
                (5, -110, -78, "ff8a1f"), (6, -137, -110, "e8344e")]


def dial(c, ox, oy, w, h):
    cx, cy, r = ox + w / 2, oy + h / 2, w / 2 - 3
    c.disc(cx, cy, r, rgb("2a2f3a"))
    for _, z0, z1, colour in DIAL_SECTORS:
        c.sector(cx, cy, r * 0.52, r - 8, 90 + z0 + 0.6, 90 + z1 - 0.6, rgb(colour))
    c.disc(cx, cy, r * 0.45, rgb("3a4050"))


def hand(c, ox, oy, w, h):
    skin, edge = rgb("ffd7b0"), rgb("c8956a")
    c.rounded(ox + w * 0.36, oy + 4, ox + w * 0.58, oy + h * 0.62, 10, edge)
    c.rounded(ox + w * 0.39, oy + 7, ox + w * 0.55, oy + h * 0.6, 8, skin)
    c.rounded(ox + w * 0.2, oy + h * 0.45, ox + w * 0.84, oy + h - 4, 18, edge)
    c.rounded(ox + w * 0.23, oy + h * 0.48, ox + w * 0.81, oy + h - 7, 15, skin)


def wheel(c, ox, oy, w, h):
    cx, cy, r = ox + w / 2, oy + h / 2, w / 2 - 3
    dark = rgb("2b2f38")
    c.disc(cx, cy, r, dark, inner=r - 11)
    c.disc(cx, cy, 11, dark)
    for ang in (90, 210, 330):
        a = math.radians(ang)
        c.line(cx, cy, cx + (r - 6) * math.cos(a), cy + (r - 6) * math.sin(a), 9, dark)


def cup(c, ox, oy, w, h):
    gold, shade = rgb("ffc83d"), rgb("d99a12")
    c.disc(ox + w * 0.22, oy + h * 0.32, w * 0.16, shade, inner=w * 0.1)
    c.disc(ox + w * 0.78, oy + h * 0.32, w * 0.16, shade, inner=w * 0.1)
    c.polygon([(ox + w * 0.2, oy + h * 0.1), (ox + w * 0.8, oy + h * 0.1), (ox + w * 0.68, oy + h * 0.55),
               (ox + w * 0.32, oy + h * 0.55)], gold)
    c.disc(ox + w / 2, oy + h * 0.5, w * 0.19, gold)
    c.rounded(ox + w * 0.45, oy + h * 0.6, ox + w * 0.55, oy + h * 0.8, 3, shade)
    c.rounded(ox + w * 0.28, oy + h * 0.78, ox + w * 0.72, oy + h * 0.92, 5, shade)
    c.polygon(star_points(ox + w / 2, oy + h * 0.32, w * 0.12, w * 0.05), rgb("fff3b0"))


def gear(c, ox, oy, w, h):
    cx, cy = ox + w / 2, oy + h / 2
    col = rgb("ffffff")
    for i in range(8):
        a = math.radians(i * 45)
        c.line(cx + 14 * math.cos(a), cy + 14 * math.sin(a), cx + 28 * math.cos(a), cy + 28 * math.sin(a),
               11, col)
    c.disc(cx, cy, 22, col, inner=9)


def vibration(c, ox, oy, w, h):
    col = WHITE
    c.rounded(ox + w * 0.34, oy + h * 0.12, ox + w * 0.66, oy + h * 0.88, 6, col)
    c.rounded(ox + w * 0.39, oy + h * 0.2, ox + w * 0.61, oy + h * 0.74, 3, rgb("4a5060"))
    for side in (-1, 1):
        for k, off in enumerate((0.24, 0.36)):
            x = ox + w / 2 + side * w * off
            c.line(x, oy + h * (0.34 - 0.04 * k), x, oy + h * (0.66 + 0.04 * k), 4, col)


def star(c, ox, oy, w, h):
    c.polygon(star_points(ox + w / 2, oy + h / 2 + 2, w / 2 - 2, w / 5), rgb("ffd23f"))


def bubble(c, ox, oy, w, h):
    c.rounded(ox + 2, oy + 2, ox + w - 2, oy + h - 20, 18, WHITE)
    c.polygon([(ox + w / 2 - 14, oy + h - 22), (ox + w / 2 + 14, oy + h - 22), (ox + w / 2, oy + h - 3)],
              WHITE)


def marker(c, ox, oy, w, h):
    c.rounded(ox + w * 0.3, oy, ox + w * 0.7, oy + h, 4, WHITE)


def speaker(c, ox, oy, w, h):
    cx, cy = ox + w / 2, oy + h / 2
    c.rounded(ox + w * 0.12, cy - h * 0.14, ox + w * 0.32, cy + h * 0.14, 3, WHITE)
    c.polygon([(ox + w * 0.28, cy - h * 0.14), (ox + w * 0.52, cy - h * 0.34),
               (ox + w * 0.52, cy + h * 0.34), (ox + w * 0.28, cy + h * 0.14)], WHITE)
    for k, r in enumerate((0.14, 0.26)):
        for i in range(-3, 3):
            a0, a1 = math.radians(i * 15), math.radians((i + 1) * 15)
            c.line(ox + w * 0.56 + w * r * math.cos(a0), cy + w * r * math.sin(a0),
                   ox + w * 0.56 + w * r * math.cos(a1), cy + w * r * math.sin(a1), 5, WHITE)


def globe(c, ox, oy, w, h):
    cx, cy, r = ox + w / 2, oy + h / 2, w / 2 - 5
    c.disc(cx, cy, r, WHITE, inner=r - 5)
    c.line(cx - r, cy, cx + r, cy, 4, WHITE)
    c.line(cx, cy - r, cx, cy + r, 4, WHITE)
    for side in (-1, 1):
        for i in range(-4, 4):
            a0, a1 = math.radians(i * 22.5), math.radians((i + 1) * 22.5)
            c.line(cx + side * r * 0.5 * math.cos(a0), cy + r * math.sin(a0),
                   cx + side * r * 0.5 * math.cos(a1), cy + r * math.sin(a1), 4, WHITE)


def wallet(c, ox, oy, w, h):
    c.rounded(ox + 4, oy + h * 0.22, ox + w - 4, oy + h - 6, 8, rgb("8a5a2b"))
    c.rounded(ox + 4, oy + h * 0.22, ox + w - 4, oy + h * 0.42, 6, rgb("6e4420"))
    c.rounded(ox + w * 0.62, oy + h * 0.5, ox + w - 4, oy + h * 0.76, 5, rgb("6e4420"))
    c.disc(ox + w * 0.76, oy + h * 0.63, 5, rgb("ffd23f"))


def flag(c, ox, oy, w, h):
    # A chequered finish flag on a pole.
    c.rounded(ox + w * 0.14, oy + h * 0.08, ox + w * 0.22, oy + h * 0.95, 3, WHITE)
    x0, y0, cols, rows = ox + w * 0.22, oy + h * 0.1, 4, 3
    cw, ch = (w * 0.68) / cols, (h * 0.46) / rows
    for r in range(rows):
        for k in range(cols):
            col = WHITE if (r + k) % 2 == 0 else rgb("1c1f25")
            c.rounded(x0 + k * cw, y0 + r * ch, x0 + (k + 1) * cw, y0 + (r + 1) * ch, 0, col)


def distance(c, ox, oy, w, h):
    # A road running into the distance, its centre line dashed.
    c.polygon([(ox + w * 0.38, oy + h * 0.1), (ox + w * 0.62, oy + h * 0.1), (ox + w * 0.95, oy + h * 0.92),
               (ox + w * 0.05, oy + h * 0.92)], rgb("5a6070"))
    c.polygon([(ox + w * 0.38, oy + h * 0.1), (ox + w * 0.41, oy + h * 0.1), (ox + w * 0.13, oy + h * 0.92),
               (ox + w * 0.05, oy + h * 0.92)], WHITE)
    c.polygon([(ox + w * 0.59, oy + h * 0.1), (ox + w * 0.62, oy + h * 0.1), (ox + w * 0.95, oy + h * 0.92),
               (ox + w * 0.87, oy + h * 0.92)], WHITE)
    for t0, t1 in ((0.14, 0.26), (0.38, 0.54), (0.68, 0.9)):
        half0, half1 = 0.012 + 0.03 * t0, 0.012 + 0.03 * t1
        y0, y1 = oy + h * (0.1 + 0.82 * t0), oy + h * (0.1 + 0.82 * t1)
        c.polygon([(ox + w * (0.5 - half0), y0), (ox + w * (0.5 + half0), y0), (ox + w * (0.5 + half1), y1),
                   (ox + w * (0.5 - half1), y1)], rgb("ffd23f"))


def car_body(c, ox, oy, w, h, body, dark, glass, hover):
    if hover:
        c.rounded(ox + 10, oy + h * 0.78, ox + w - 10, oy + h * 0.9, 6, rgb("5ef2ff", 0.7))
        c.polygon([(ox + 6, oy + h * 0.72), (ox + w * 0.25, oy + h * 0.42), (ox + w * 0.62, oy + h * 0.3),
                   (ox + w - 6, oy + h * 0.55), (ox + w - 10, oy + h * 0.74), (ox + 14, oy + h * 0.78)], body)
        c.polygon([(ox + w * 0.33, oy + h * 0.44), (ox + w * 0.58, oy + h * 0.35), (ox + w * 0.76, oy + h * 0.5),
                   (ox + w * 0.36, oy + h * 0.52)], glass)
        c.rounded(ox + 12, oy + h * 0.64, ox + w - 14, oy + h * 0.7, 3, dark)
        return
    c.rounded(ox + 6, oy + h * 0.45, ox + w - 6, oy + h * 0.8, 14, body)
    c.polygon([(ox + w * 0.24, oy + h * 0.48), (ox + w * 0.36, oy + h * 0.16), (ox + w * 0.66, oy + h * 0.16),
               (ox + w * 0.8, oy + h * 0.48)], body)
    c.polygon([(ox + w * 0.3, oy + h * 0.46), (ox + w * 0.39, oy + h * 0.23), (ox + w * 0.5, oy + h * 0.23),
               (ox + w * 0.5, oy + h * 0.46)], glass)
    c.polygon([(ox + w * 0.53, oy + h * 0.46), (ox + w * 0.53, oy + h * 0.23), (ox + w * 0.63, oy + h * 0.23),
               (ox + w * 0.73, oy + h * 0.46)], glass)
    for wx in (0.25, 0.76):
        c.disc(ox + w * wx, oy + h * 0.8, h * 0.17, rgb("1c1f25"))
        c.disc(ox + w * wx, oy + h * 0.8, h * 0.08, rgb("b8bec8"))
    c.rounded(ox + w - 16, oy + h * 0.52, ox + w - 7, oy + h * 0.6, 2, rgb("fff3b0"))


CAR_COLOURS = ["e8344e", "2f7dff", "22b04b", "ffc83d"]


def make_car(hover, colour):
    def draw(c, ox, oy, w, h):
        if colour is None:
            car_body(c, ox, oy, w, h, rgb("9aa0aa"), rgb("6c717b"), rgb("c4c8cf"), hover)
        else:
            car_body(c, ox, oy, w, h, rgb(colour), rgb("1c1f25"), rgb("bfe6ff"), hover)
    return draw


SPRITES = [
    # name, size, drawer, pivot, border (l, b, r, t) for nine-slicing
    ("cash", (64, 64), cash, None, None),
    ("cash_grey", (64, 64), cash_grey, None, None),
    ("panel", (64, 64), panel, None, (24, 24, 24, 24)),
    ("button", (72, 72), button, None, (32, 32, 32, 32)),
    ("circle", (64, 64), circle, None, None),
    ("bar", (28, 44), bar, None, (8, 8, 8, 8)),
    ("obstacle", (96, 96), obstacle, None, None),
    ("obstacle_bonus", (96, 96), obstacle_bonus, None, None),
    ("lock", (64, 64), lock, None, None),
    ("video", (64, 64), video, None, None),
    ("check", (56, 56), check, None, None),
    ("arrow", (36, 170), arrow, (0.5, 14 / 170), None),
    ("dial", (300, 300), dial, None, None),
    ("hand", (96, 96), hand, None, None),
    ("wheel", (96, 96), wheel, None, None),
    ("cup", (160, 160), cup, None, None),
    ("gear", (64, 64), gear, None, None),
    ("vibration", (64, 64), vibration, None, None),
    ("star", (64, 64), star, None, None),
    ("bubble", (150, 96), bubble, None, (24, 40, 24, 24)),
    ("marker", (20, 44), marker, None, None),
]
for shape, hover in (("car", False), ("hover", True)):
    for i, colour in enumerate(CAR_COLOURS):
        SPRITES.append(("%s_%d" % (shape, i), (192, 96), make_car(hover, colour), None, None))
    SPRITES.append(("%s_grey" % shape, (192, 96), make_car(hover, None), None, None))
# Settings and top-bar icons, after the cars so that every earlier sprite keeps its place.
SPRITES += [("speaker", (64, 64), speaker, None, None), ("globe", (64, 64), globe, None, None),
            ("wallet", (64, 64), wallet, None, None)]
# The end screen's finish badge and the distance counter's icon.
SPRITES += [("flag", (64, 64), flag, None, None), ("distance", (64, 64), distance, None, None)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("content", nargs="?", help="content folder (default: the repository's)",
                    default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                         "content"))
    content = ap.parse_args().content
    sprites_dir = os.path.join(content, "sprites")
    os.makedirs(sprites_dir, exist_ok=True)
    canvas = Canvas(ATLAS_W, ATLAS_H)
    packer = Packer(ATLAS_W, ATLAS_H)
    entries = []
    for name, (w, h), draw, pivot, border in SPRITES:
        x, y = packer.place(w, h)
        draw(canvas, x, y, w, h)
        entry = {"name": name, "rect": [x, y, w, h]}
        if pivot:
            # Pivots count from the bottom-left; the drawing's y runs downwards.
            entry["pivot"] = [pivot[0], round(pivot[1], 4)]
        if border:
            entry["border"] = list(border)
        entries.append(entry)
    used_h = packer.y + packer.shelf + 2
    height = 1 << (used_h - 1).bit_length()
    canvas.h = height
    canvas.px = canvas.px[: ATLAS_W * height]
    for e in entries:
        assert e["rect"][1] + e["rect"][3] <= height
    write_png(os.path.join(sprites_dir, "ui.png"), canvas)
    with open(os.path.join(sprites_dir, "ui.json"), "w") as f:
        json.dump({"//": "Written by tools/ui-content/make_ui_sprites.py; index 0 is the cash icon, "
                         "1 the greyed one.",
                   "texture": "sprites/ui.png", "sprites": entries}, f, indent=1)
        f.write("\n")
    # The distance counter writes "<sprite index=0>" like the cash labels, but over an atlas of
    # its own whose first sprite is the road: a distance that does not read like money.
    with open(os.path.join(sprites_dir, "distance.json"), "w") as f:
        json.dump({"//": "Written by tools/ui-content/make_ui_sprites.py; index 0 is the distance icon.",
                   "texture": "sprites/ui.png", "sprites": [e for e in entries if e["name"] == "distance"]},
                  f, indent=1)
        f.write("\n")
    print("wrote %d sprites, atlas %dx%d" % (len(entries), ATLAS_W, height))


if __name__ == "__main__":
    main()
