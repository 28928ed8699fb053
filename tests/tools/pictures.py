"""What the tests of the program's pictures share: reading a PNG and telling a picture
with something in it from a flat one (one colour, the black of nothing drawn, a small
panel on black)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "screenshots"))
from shrink_png import read_png  # noqa: E402


def rendering_env():
    """The environment for a program that renders. Under AddressSanitizer the leak check is
    off for it: the GL driver that SDL loads and unloads leaves a few hundred bytes behind
    that no stack can name once the driver is gone. Runs that draw nothing keep the check."""
    env = dict(os.environ)
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    return env


def flatness(path):
    """(distinct colours, spread of brightness, share of black) over a grid of the
    picture's pixels."""
    width, height, bpp, rows = read_png(path)
    samples = []
    for y in range(0, height, max(1, height // 48)):
        row = rows[y]
        for x in range(0, width, max(1, width // 64)):
            samples.append(tuple(row[x * bpp:x * bpp + 3]))
    lumas = [0.299 * r + 0.587 * g + 0.114 * b for r, g, b in samples]
    mean = sum(lumas) / len(lumas)
    spread = (sum((v - mean) ** 2 for v in lumas) / len(lumas)) ** 0.5
    black = sum(1 for v in lumas if v < 6) / len(lumas)
    return len(set(samples)), spread, black


def not_flat(path):
    """An error text for a flat picture, else empty."""
    colours, spread, black = flatness(path)
    if colours < 24 or spread < 12 or black > 0.5:
        return "%s is flat (%d colours, brightness spread %.1f, %.0f%% black)" % (
            path, colours, spread, 100 * black)
    return ""
