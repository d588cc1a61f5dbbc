#!/usr/bin/env python3
"""Makes the UI gallery's sprite atlas: data/textures/UiGallery.png and its .atlas.json (no downloads),
and the range's scope lens, data/textures/ScopeLens.png (a sprite of its own: see scope_lens).

Shapes are drawn white (so images tint them) except the nut icon, with edges smoothed by
4 x 4 supersampling. Each sprite sits in its own 64 x 64 cell with a transparent margin, so
filtering never bleeds one sprite into the next. Needs Pillow (Debian's python3-pil); run from
anywhere: /usr/bin/python3 tools/make_ui_sprites.py
"""
import json
import math
import os

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "textures")
WIDTH, HEIGHT, CELL = 256, 128, 64
SUPER = 4


def rounded_box(x, y, w, h, r):
    """Signed distance to a rounded rectangle centred at the origin (negative inside)."""
    qx, qy = abs(x) - w / 2 + r, abs(y) - h / 2 + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def panel(x, y):
    # A rounded panel, white, with a thin rim slightly see-through.
    d = rounded_box(x - 32, y - 32, 60, 60, 12)
    if d > 0:
        return None
    return (255, 255, 255, 255) if d < -2 else (255, 255, 255, 200)


def button(x, y):
    # A rounded button whose face darkens slightly towards the bottom (tinted by the image colour).
    d = rounded_box(x - 32, y - 32, 60, 60, 14)
    if d > 0:
        return None
    shade = int(255 - (y - 2) / 60 * 55)
    return (shade, shade, shade, 255) if d < -2.5 else (150, 150, 150, 255)


def nut(x, y):
    # A hexagon nut with a round hole: the gallery's plain "simple image".
    cx, cy = x - 32, y - 32
    r = math.hypot(cx, cy)
    angle = math.atan2(cy, cx)
    sector = math.pi / 3
    hex_r = 27 * math.cos(sector / 2) / math.cos((angle % sector) - sector / 2)
    if r > hex_r or r < 10:
        return None
    edge = hex_r - r < 2.5 or r < 12.5
    return (150, 90, 20, 255) if edge else (238, 164, 48, 255)


def ring(x, y):
    r = math.hypot(x - 32, y - 32)
    return (255, 255, 255, 255) if 18 <= r <= 29 else None


def knob(x, y):
    r = math.hypot(x - 32, y - 32)
    if r > 22:
        return None
    return (255, 255, 255, 255) if r < 19.5 else (170, 170, 170, 255)


def check(x, y):
    # A tick: two thick strokes.
    def seg(ax, ay, bx, by):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0, min(1, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - t * dx, py - t * dy)
    d = min(seg(14, 33, 27, 46), seg(27, 46, 50, 18))
    return (255, 255, 255, 255) if d < 5 else None


def box(x, y):
    # A checkbox frame: a rounded outline, hollow.
    d = rounded_box(x - 32, y - 32, 44, 44, 8)
    return (255, 255, 255, 255) if -4 < d <= 0 else None


# name, cell column and row, shape, nine-slice border (left, bottom, right, top)
SPRITES = [
    ("GalleryPanel", 0, 0, panel, [16, 16, 16, 16]),
    ("GalleryButton", 1, 0, button, [18, 18, 18, 18]),
    ("GalleryNut", 2, 0, nut, None),
    ("GalleryRing", 3, 0, ring, None),
    ("GalleryKnob", 0, 1, knob, None),
    ("GalleryCheck", 1, 1, check, None),
    ("GalleryBox", 2, 1, box, None),
]


def render(shape):
    """One 64 x 64 cell: each pixel averages SUPER x SUPER samples (straight alpha)."""
    cell = []
    for py in range(CELL):
        row = []
        for px in range(CELL):
            r = g = b = a = 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    c = shape(px + (sx + 0.5) / SUPER, py + (sy + 0.5) / SUPER)
                    if c:
                        r += c[0] * c[3]
                        g += c[1] * c[3]
                        b += c[2] * c[3]
                        a += c[3]
            n = SUPER * SUPER
            if a == 0:
                row.append((255, 255, 255, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a / n)))
        cell.append(row)
    return cell


def write_png(path, rows):
    """An 8-bit RGBA PNG of WIDTH x HEIGHT from rows of RGBA bytes."""
    data = bytes(v for row in rows for v in row)
    Image.frombytes("RGBA", (WIDTH, HEIGHT), data).save(path, format="PNG", optimize=True)


LENS = 512


def scope_lens():
    """The scope's sight picture, LENS x LENS: clear glass in the middle darkening towards the
    tube's rim, the rim itself, and opaque black outside the circle (the screen's dark surround
    continues it to the edges). Edges are anti-aliased by their distance in pixels."""
    radius = LENS / 2 - 1.5
    rim = radius - 9  # the tube's inner edge
    shade_from = radius * 0.72  # where the glass starts to darken
    rows = []
    for py in range(LENS):
        row = []
        for px in range(LENS):
            r = math.hypot(px + 0.5 - LENS / 2, py + 0.5 - LENS / 2)
            outside = max(0.0, min(1.0, r - radius + 0.5))
            if r < rim - 0.5:
                t = max(0.0, (r - shade_from) / (rim - shade_from))
                a = round(255 * 0.82 * t * t)
                row.append((6, 8, 10, a))
                continue
            # The rim: dark anodised metal with a faint lit edge where the glass meets it.
            lit = max(0.0, 1.0 - abs(r - rim) / 1.5)
            c = round(22 + 40 * lit)
            inner = max(0.0, min(1.0, r - rim + 0.5))
            glass_a = 255 * 0.82
            a = glass_a + (255 - glass_a) * inner
            col = [round(6 + (c - 6) * inner * (1 - outside)), round(8 + (c + 2 - 8) * inner * (1 - outside)),
                   round(10 + (c + 4 - 10) * inner * (1 - outside))]
            row.append((col[0], col[1], col[2], round(a)))
        rows.append(row)
    data = bytes(v for row in rows for px in row for v in px)
    Image.frombytes("RGBA", (LENS, LENS), data).save(os.path.join(OUT, "ScopeLens.png"), format="PNG", optimize=True)


def main():
    image = [[0] * (WIDTH * 4) for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            image[y][x * 4:x * 4 + 4] = [255, 255, 255, 0]
    sprites = []
    for name, col, row, shape, border in SPRITES:
        cell = render(shape)
        for y in range(CELL):
            for x in range(CELL):
                image[row * CELL + y][(col * CELL + x) * 4:(col * CELL + x) * 4 + 4] = list(cell[y][x])
        sprite = {"name": name, "rect": [col * CELL, row * CELL, CELL, CELL]}
        if border:
            sprite["border"] = border
        sprites.append(sprite)
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "UiGallery.png"), image)
    with open(os.path.join(OUT, "UiGallery.atlas.json"), "w") as f:
        f.write("{\n  \"pixelsPerUnit\": 100,\n  \"sprites\": [\n")
        f.write(",\n".join("    " + json.dumps(s) for s in sprites))
        f.write("\n  ]\n}\n")
    scope_lens()
    print("wrote UiGallery.png, UiGallery.atlas.json and ScopeLens.png")


if __name__ == "__main__":
    main()
