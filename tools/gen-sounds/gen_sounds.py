#!/usr/bin/env python3
"""Synthesises the game's sound clips into content/sounds/ as 22050 Hz mono 16-bit WAV.

Every clip is made here from oscillators and filtered noise with a fixed seed, so a
run always writes the same files. Loops cross-fade their tail into their head so
they repeat without a click. Usage: gen_sounds.py [output folder]
"""
import argparse
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(n):
    return int(n * RATE)


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff in Hz (a float or a per-sample list)."""
    out, y = [], 0.0
    for i, v in enumerate(x):
        c = cutoff[i] if isinstance(cutoff, list) else cutoff
        a = 1.0 - math.exp(-2.0 * math.pi * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def envelope(n, attack, release, shape=1.0):
    out = []
    a, r = max(1, seconds(attack)), max(1, seconds(release))
    for i in range(n):
        g = 1.0
        if i < a:
            g = i / a
        if i > n - r:
            g = min(g, max(0.0, (n - i) / r))
        out.append(g ** shape)
    return out


def decay(n, tau):
    return [math.exp(-i / (tau * RATE)) for i in range(n)]


def tone(n, freq, wave_shape="sine", phase=0.0):
    out = []
    p = phase
    for i in range(n):
        f = freq[i] if isinstance(freq, list) else freq
        p += f / RATE
        t = p % 1.0
        if wave_shape == "sine":
            v = math.sin(2 * math.pi * t)
        elif wave_shape == "saw":
            v = 2.0 * t - 1.0
        elif wave_shape == "square":
            v = 1.0 if t < 0.5 else -1.0
        else:  # triangle
            v = 4.0 * abs(t - 0.5) - 1.0
        out.append(v)
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def mix(*parts):
    n = max(len(p) for p, _ in parts)
    out = [0.0] * n
    for p, g in parts:
        for i, v in enumerate(p):
            out[i] += v * g
    return out


def normalise(x, peak=0.8):
    m = max(1e-9, max(abs(v) for v in x))
    return [v * peak / m for v in x]


def make_loop(x, fade):
    """Cross-fades the last `fade` seconds into the start: the clip then repeats seamlessly."""
    f = seconds(fade)
    body, tail = x[:-f], x[-f:]
    for i in range(f):
        t = i / f
        body[i] = body[i] * t + tail[i] * (1.0 - t)
    return body


def write(folder, name, samples):
    path = os.path.join(folder, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples)
        w.writeframes(frames)
    return path


def engine_loop(rng, base=55.0, length=2.0):
    n = seconds(length + 0.3)
    wobble = [base * (1.0 + 0.03 * math.sin(2 * math.pi * 4.0 * i / RATE)) for i in range(n)]
    body = mix((tone(n, wobble, "saw"), 0.6), (tone(n, [f * 2 for f in wobble], "square"), 0.25),
               (lowpass(noise(n, rng), 400.0), 0.4))
    return make_loop(normalise(lowpass(body, 900.0), 0.7), 0.3)


def clips(rng):
    out = {}
    out["engine"] = engine_loop(rng)
    out["engine_start"] = normalise(mul(
        lowpass(mix((tone(seconds(1.2), [30 + 60 * min(1, i / seconds(0.8)) for i in range(seconds(1.2))],
                         "saw"), 0.7), (noise(seconds(1.2), rng), 0.3)), 800.0),
        envelope(seconds(1.2), 0.05, 0.3)), 0.75)

    n = seconds(2.3)
    boost = mix((highpass(noise(n, rng), 600.0), 0.7),
                (tone(n, [180 + 20 * math.sin(2 * math.pi * 6 * i / RATE) for i in range(n)], "saw"), 0.2))
    out["boost"] = make_loop(normalise(lowpass(boost, 3500.0), 0.6), 0.3)
    out["boost_start"] = normalise(mul(
        lowpass(highpass(noise(seconds(0.6), rng), 300.0),
                [800 + 5000 * i / seconds(0.6) for i in range(seconds(0.6))]),
        envelope(seconds(0.6), 0.02, 0.25)), 0.7)

    n = seconds(3.4)
    gust = [300 + 250 * (0.5 + 0.5 * math.sin(2 * math.pi * 0.5 * i / RATE)) for i in range(n)]
    out["wind"] = make_loop(normalise(lowpass(noise(n, rng), gust), 0.5), 0.4)

    n = seconds(2.3)
    road = mix((lowpass(noise(n, rng), 250.0), 0.8), (lowpass(highpass(noise(n, rng), 1500.0), 3000.0), 0.15))
    out["road"] = make_loop(normalise(road, 0.5), 0.3)
    n = seconds(0.8)
    out["skid"] = normalise(mul(mix((tone(n, 900.0, "saw"), 0.3), (highpass(noise(n, rng), 2000.0), 0.6)),
                                envelope(n, 0.03, 0.3)), 0.6)

    for k, tau in enumerate((0.25, 0.4)):
        n = seconds(1.0)
        thump = mul(tone(n, [90 * math.exp(-i / (0.1 * RATE)) + 40 for i in range(n)], "sine"), decay(n, 0.15))
        crunch = mul(lowpass(noise(n, rng), 2500.0), decay(n, tau))
        out["crash%d" % (k + 1)] = normalise(mix((thump, 0.9), (crunch, 0.7)), 0.9)

    n = seconds(2.3)
    hover = mix((tone(n, [110 * (1 + 0.01 * math.sin(2 * math.pi * 3 * i / RATE)) for i in range(n)], "sine"), 0.5),
                (tone(n, 220.5, "triangle"), 0.3), (lowpass(noise(n, rng), 500.0), 0.2))
    out["hover"] = make_loop(normalise(hover, 0.6), 0.3)
    n = seconds(0.9)
    out["hover_start"] = normalise(mul(tone(n, [60 + 100 * i / n for i in range(n)], "triangle"),
                                       envelope(n, 0.1, 0.3)), 0.7)

    n = seconds(0.35)
    coin = [0.0] * n
    for start, freq in ((0, 988.0), (seconds(0.07), 1319.0)):
        part = mul(tone(n - start, freq, "square"), decay(n - start, 0.08))
        for i, v in enumerate(part):
            coin[start + i] += v * 0.5
    out["coin"] = normalise(lowpass(coin, 6000.0), 0.6)

    n = seconds(0.06)
    out["click"] = normalise(mul(mix((tone(n, 1800.0, "sine"), 0.6), (noise(n, rng), 0.4)), decay(n, 0.012)), 0.7)
    out["button_inactive"] = normalise(mul(tone(seconds(0.12), 180.0, "square"), decay(seconds(0.12), 0.04)), 0.5)
    n = seconds(0.25)
    out["purchase"] = normalise(mix(
        (mul(tone(n, 784.0, "triangle"), decay(n, 0.1)), 0.5),
        (mul(tone(n, 1175.0, "triangle"), decay(n, 0.15)), 0.5)), 0.7)
    out["upgrade"] = normalise(mul(tone(seconds(0.3), [500 + 900 * i / seconds(0.3) for i in range(seconds(0.3))],
                                        "triangle"), envelope(seconds(0.3), 0.01, 0.15)), 0.6)

    n = seconds(0.6)
    sweep = [400 + 3000 * math.sin(math.pi * i / n) for i in range(n)]
    out["whoosh"] = normalise(mul(lowpass(noise(n, rng), sweep), envelope(n, 0.2, 0.3)), 0.6)
    n = seconds(0.03)
    out["tick"] = normalise(mul(tone(n, 2500.0, "sine"), decay(n, 0.006)), 0.6)

    n = seconds(1.4)
    pop = mul(lowpass(noise(n, rng), 3000.0), decay(n, 0.05))
    crackle = [v if rng.random() < 0.02 else 0.0 for v in highpass(noise(n, rng), 3000.0)]
    crackle = mul(crackle, [0 if i < seconds(0.2) else math.exp(-(i - seconds(0.2)) / (0.4 * RATE)) for i in range(n)])
    out["fireworks"] = normalise(mix((pop, 1.0), (crackle, 0.8)), 0.85)
    n = seconds(0.7)
    shards = [v if rng.random() < 0.05 else 0.0 for v in highpass(noise(n, rng), 4000.0)]
    out["glass_break"] = normalise(mix((mul(highpass(noise(n, rng), 2500.0), decay(n, 0.06)), 0.8),
                                       (mul(shards, decay(n, 0.25)), 1.0)), 0.8)
    n = seconds(1.2)
    fanfare = [0.0] * n
    for k, freq in enumerate((523.0, 659.0, 784.0, 1047.0)):
        start = seconds(0.12 * k)
        part = mul(tone(n - start, freq, "triangle"), decay(n - start, 0.3))
        for i, v in enumerate(part):
            fanfare[start + i] += v * 0.3
    out["level_completed"] = normalise(fanfare, 0.7)

    # Ambient loops, one per kind of course scene.
    n = seconds(3.4)
    birds = [0.0] * n
    for _ in range(6):
        start, length = rng.randrange(0, n - seconds(0.3)), seconds(0.12)
        f0 = rng.uniform(2500, 4000)
        chirp = mul(tone(length, [f0 + 1500 * math.sin(math.pi * i / length) for i in range(length)]),
                    envelope(length, 0.02, 0.05))
        for i, v in enumerate(chirp):
            birds[start + i] += v * 0.3
    out["ambient_town"] = make_loop(normalise(mix((lowpass(noise(n, rng), 300.0), 0.5), (birds, 0.5)), 0.4), 0.4)
    hum = mix((lowpass(noise(n, rng), 150.0), 0.7), (tone(n, 60.0, "sine"), 0.1),
              (lowpass(highpass(noise(n, rng), 800.0), 2000.0), 0.1))
    out["ambient_city"] = make_loop(normalise(hum, 0.4), 0.4)
    swell = [350 + 300 * (0.5 + 0.5 * math.sin(2 * math.pi * i / (1.5 * RATE))) for i in range(n)]
    out["ambient_ocean"] = make_loop(normalise(lowpass(noise(n, rng), swell), 0.45), 0.4)
    buzz = mix((tone(n, 120.0, "saw"), 0.15), (tone(n, 240.0, "square"), 0.05), (lowpass(noise(n, rng), 600.0), 0.4))
    out["ambient_neon"] = make_loop(normalise(lowpass(buzz, 1200.0), 0.35), 0.4)
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folder", nargs="?", default=os.path.join(root, "content", "sounds"),
                    help="output folder (default: content/sounds)")
    folder = ap.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261222)
    for name, samples in sorted(clips(rng).items()):
        path = write(folder, name, samples)
        print("%-20s %5.2f s  %s" % (name, len(samples) / RATE, os.path.relpath(path, root)))


if __name__ == "__main__":
    main()
