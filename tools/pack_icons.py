#!/usr/bin/env python3
"""Packs the item icons rendered by tools/make_icons.py into data/textures/ItemIcons.png and
its ItemIcons.atlas.json, one 128 x 128 cell per item in the order make_icons.py lists them.

make_icons.py names the pictures, in order, in icons.json beside them. Each render comes with a mask of the item alone (the gun round it cut out). Here the picture is
scaled down 2 x 2 (averaged with premultiplied alpha, so edges keep no dark fringe), the gun
round the item is faded to CONTEXT_ALPHA so the item stands out, and a thin light outline is
laid round the item so dark steel reads against the tile's dark face at phone size.

Needs numpy and Pillow (Debian's python3-numpy, python3-pil):
    /usr/bin/python3 tools/pack_icons.py RENDER_FOLDER
"""
import json
import os
import sys

import numpy as np
from PIL import Image

TOOLS = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(TOOLS, "..", "data", "textures")
NAME = "ItemIcons"
CELL = 128
COLUMNS = 4
CONTEXT_ALPHA = 0.45
OUTLINE = np.array([0.80, 0.86, 0.95])
OUTLINE_ALPHA = 0.55


def load(path):
    im = Image.open(path).convert("RGBA")
    return np.asarray(im, dtype=np.float64) / 255.0


def halve(a):
    return (a[0::2, 0::2] + a[1::2, 0::2] + a[0::2, 1::2] + a[1::2, 1::2]) / 4.0


def grow(mask, steps):
    """The mask spread by `steps` pixels (the largest value among the 8 neighbours each step)."""
    m = mask
    for _ in range(steps):
        p = np.pad(m, 1)
        m = np.max([p[1 + dy:p.shape[0] - 1 + dy, 1 + dx:p.shape[1] - 1 + dx]
                    for dy in (-1, 0, 1) for dx in (-1, 0, 1)], axis=0)
    return m


def icon(render_path, mask_path):
    full = load(render_path)
    item = load(mask_path)[..., 3]
    if item.max() < 0.5:
        raise SystemExit(f"pack_icons.py: {mask_path}: the item is not in the picture")
    if full.shape[:2] != (2 * CELL, 2 * CELL) or item.shape != (2 * CELL, 2 * CELL):
        raise SystemExit(f"pack_icons.py: {render_path}: expected {2 * CELL} x {2 * CELL} renders")
    # Premultiplied colour, the context faded where the item does not cover it.
    keep = item + (1.0 - item) * CONTEXT_ALPHA
    alpha = full[..., 3] * keep
    rgb = full[..., :3] * alpha[..., None]
    rgb, alpha, item = halve(rgb), halve(alpha), halve(item)
    # A light outline just outside the item, behind everything.
    ring = np.clip(grow(item, 2) * 0.6 + grow(item, 1) * 0.4 - item, 0.0, 1.0) * OUTLINE_ALPHA
    rgb = rgb + OUTLINE[None, None, :] * (ring * (1.0 - alpha))[..., None]
    alpha = alpha + ring * (1.0 - alpha)
    colour = np.where(alpha[..., None] > 0, rgb / np.maximum(alpha[..., None], 1e-6), 0.0)
    out = np.dstack([colour, alpha])
    return np.clip(np.rint(out * 255.0), 0, 255).astype(np.uint8)


def main(folder):
    # make_icons.py lists its pictures, in order, in icons.json beside them.
    with open(os.path.join(folder, "icons.json"), encoding="utf-8") as f:
        icons = json.load(f)
    rows = (len(icons) + COLUMNS - 1) // COLUMNS
    atlas = np.zeros((rows * CELL, COLUMNS * CELL, 4), dtype=np.uint8)
    sprites = []
    for i, name in enumerate(icons):
        x, y = (i % COLUMNS) * CELL, (i // COLUMNS) * CELL
        atlas[y:y + CELL, x:x + CELL] = icon(os.path.join(folder, name + ".png"),
                                             os.path.join(folder, name + ".mask.png"))
        sprites.append({"name": name, "rect": [x, y, CELL, CELL]})
    Image.fromarray(atlas, "RGBA").save(os.path.join(OUT, NAME + ".png"), optimize=True)
    lines = ",\n".join("    " + json.dumps(s) for s in sprites)
    with open(os.path.join(OUT, NAME + ".atlas.json"), "w", encoding="utf-8") as f:
        f.write('{\n  "pixelsPerUnit": 100,\n  "sprites": [\n' + lines + "\n  ]\n}\n")
    print(f"{NAME}.png: {len(sprites)} icons")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit("usage: pack_icons.py RENDER_FOLDER")
    main(sys.argv[1])
