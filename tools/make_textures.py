#!/usr/bin/env python3
"""Makes the camouflage pattern masks and the default particle dot in data/textures (no downloads).

Each mask is a tileable 256 x 256 RGBA PNG. The camouflage shader reads its red, green and
blue channels as the weights of the red, green and blue tints; where all three are 0 the
black tint shows. Needs Pillow (Debian's python3-pil): /usr/bin/python3 tools/make_textures.py
"""
import math
import os
import random

from PIL import Image

SIZE = 256
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "textures")


def write_png(path, pixels, size=SIZE):
    """Writes rows of RGBA bytes as an 8-bit RGBA PNG."""
    data = bytes(v for row in pixels for v in row)
    Image.frombytes("RGBA", (size, size), data).save(path, format="PNG", optimize=True)


class Noise:
    """Tileable value noise: a lattice of random values, smoothly interpolated, wrapping at `cells`."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, x, y):
        fx, fy = x * self.cells, y * self.cells
        ix, iy = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        c = self.cells
        g = self.grid
        a = g[iy % c][ix % c] + (g[iy % c][(ix + 1) % c] - g[iy % c][ix % c]) * tx
        b = g[(iy + 1) % c][ix % c] + (g[(iy + 1) % c][(ix + 1) % c] - g[(iy + 1) % c][ix % c]) * tx
        return a + (b - a) * ty


def fractal(seed, base):
    layers = [Noise(seed * 7 + i, base * (2 ** i)) for i in range(3)]
    return lambda x, y: sum(l.at(x, y) * (0.5 ** i) for i, l in enumerate(layers)) / 1.75


def mask(fn):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r, g, b = fn(px / SIZE, py / SIZE)
            row += [int(r * 255), int(g * 255), int(b * 255), 255]
        rows.append(row)
    return rows


def blobs(seed, base, thresholds):
    """Layers of noise blobs: the last layer whose noise passes its threshold owns the pixel."""
    fields = [fractal(seed + i, base) for i in range(3)]
    def fn(x, y):
        out = [0, 0, 0]
        for i, (field, t) in enumerate(zip(fields, thresholds)):
            if field(x, y) > t:
                out = [0, 0, 0]
                out[i] = 1
        return out
    return fn


DIGITAL_BLOBS = blobs(40, 3, (0.45, 0.5, 0.55))
TIGER_WARP, TIGER_FILL = fractal(50, 2), fractal(51, 4)
SNOW_SPOTS = fractal(60, 4)


def digital(x, y):
    # Blocks of 8 x 8 pixels take the channel of blob noise sampled at the block's centre.
    bx, by = (math.floor(x * 32) + 0.5) / 32, (math.floor(y * 32) + 0.5) / 32
    return DIGITAL_BLOBS(bx, by)


def tiger(x, y):
    s = math.sin((x * 6 + TIGER_WARP(x, y) * 1.5) * 2 * math.pi)
    if s > 0.55:
        return (0, 0, 0)
    if s > 0.1:
        return (0, 1, 0)
    return (1, 0, 0) if TIGER_FILL(x, y) > 0.5 else (0, 0, 1)


def snow(x, y):
    spots = SNOW_SPOTS(x, y)
    if spots > 0.62:
        return (0, 0, 0)
    if spots > 0.56:
        return (0, 1, 0)
    return (0, 0, 1)


PATTERNS = {
    "Plain": lambda x, y: (0, 0, 0),
    "Woodland": blobs(10, 3, (0.42, 0.5, 0.56)),
    "Desert": blobs(20, 2, (0.3, 0.55, 0.6)),
    "Digital": digital,
    "Tiger": tiger,
    "Snow": snow,
}

def soft_dot(size=64):
    """A white dot whose alpha falls off smoothly from the centre: the default particle."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            dx, dy = (px + 0.5) / size * 2 - 1, (py + 0.5) / size * 2 - 1
            t = max(0.0, 1.0 - math.sqrt(dx * dx + dy * dy))
            row += [255, 255, 255, int(round(t * t * (3 - 2 * t) * 255))]
        rows.append(row)
    return rows


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, fn in PATTERNS.items():
        write_png(os.path.join(OUT, name + ".png"), mask(fn))
        print("wrote", name + ".png")
    write_png(os.path.join(OUT, "SoftDot.png"), soft_dot(), 64)
    print("wrote SoftDot.png")
