"""Tileable procedural surfaces for physically based materials, written with Pillow.

Every generator works on numpy arrays of floats in 0..1 whose left and right, top and bottom
edges meet without a seam, so a texture can repeat over a part of any size. A surface is
written as up to three PNGs, in the layout of glTF 2.0's metallic-roughness materials:

  <Name>_BaseColor.png  sRGB colour (the values given here are linear and are encoded)
  <Name>_Normal.png     tangent-space normal, +X right and +Y up in the image, +Z out
  <Name>_ORM.png        red: ambient occlusion, green: roughness, blue: metallic (linear)

Randomness comes from numpy's seeded generators only, so the same call gives the same bytes.
"""
import os

import numpy as np
from PIL import Image


def rng(seed):
    return np.random.default_rng(seed)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def value_noise(width, height, cells_x, cells_y, seed):
    """Smooth value noise in 0..1 over a lattice of cells_x by cells_y cells that wraps."""
    lattice = rng(seed).random((cells_y, cells_x))
    u = (np.arange(width) + 0.5) * cells_x / width
    v = (np.arange(height) + 0.5) * cells_y / height
    i0 = np.floor(u).astype(int)
    j0 = np.floor(v).astype(int)
    tu = smoothstep(0.0, 1.0, u - i0)
    tv = smoothstep(0.0, 1.0, v - j0)
    i0 %= cells_x
    j0 %= cells_y
    i1 = (i0 + 1) % cells_x
    j1 = (j0 + 1) % cells_y
    a = lattice[np.ix_(j0, i0)]
    b = lattice[np.ix_(j0, i1)]
    c = lattice[np.ix_(j1, i0)]
    d = lattice[np.ix_(j1, i1)]
    top = a + (b - a) * tu[None, :]
    bottom = c + (d - c) * tu[None, :]
    return top + (bottom - top) * tv[:, None]


def fbm(width, height, cells_x, cells_y, seed, octaves=4, gain=0.5):
    """Fractal sum of value noise, each octave twice as fine; normalised to 0..1."""
    total = np.zeros((height, width))
    amplitude, weight = 1.0, 0.0
    for o in range(octaves):
        total += amplitude * value_noise(width, height, cells_x << o, cells_y << o, seed * 31 + o)
        weight += amplitude
        amplitude *= gain
    return total / weight


def worley(width, height, cells, seed):
    """Distance to the nearest of one jittered point per cell (cells x cells, wrapping), in cells."""
    points = rng(seed).random((cells, cells, 2))
    x = (np.arange(width) + 0.5) * cells / width
    y = (np.arange(height) + 0.5) * cells / height
    gx, gy = np.meshgrid(x, y)
    cx, cy = np.floor(gx).astype(int), np.floor(gy).astype(int)
    best = np.full((height, width), 9.0)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            nx, ny = cx + dx, cy + dy
            p = points[ny % cells, nx % cells]
            d = np.hypot(nx + p[..., 0] - gx, ny + p[..., 1] - gy)
            best = np.minimum(best, d)
    return best


def blur(a, radius):
    """Box blur that wraps at the edges (three passes approximate a Gaussian)."""
    out = a
    for _ in range(3):
        for axis in (0, 1):
            acc = np.zeros_like(out)
            for k in range(-radius, radius + 1):
                acc += np.roll(out, k, axis=axis)
            out = acc / (2 * radius + 1)
    return out


def normal_from_height(height, strength):
    """Tangent-space normals of a height field (1 = raised), wrapping at the edges.

    `strength` is the height range in pixels: how steep one unit of height is."""
    ddx = (np.roll(height, -1, axis=1) - np.roll(height, 1, axis=1)) * 0.5 * strength
    # Image rows run downwards while the normal's +Y is up the image.
    ddy_up = (np.roll(height, 1, axis=0) - np.roll(height, -1, axis=0)) * 0.5 * strength
    n = np.stack([-ddx, -ddy_up, np.ones_like(height)], axis=-1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def linear_to_srgb(c):
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * np.power(c, 1.0 / 2.4) - 0.055)


def lerp(a, b, t):
    a = np.asarray(a, dtype=float)
    b = np.asarray(b, dtype=float)
    return a + (b - a) * t[..., None]


def to_bytes(a):
    return np.clip(np.rint(a * 255.0), 0, 255).astype(np.uint8)


def save_png(path, array):
    """Writes an H x W (grey) or H x W x 3 array of 0..1 floats as an 8-bit PNG."""
    mode = "L" if array.ndim == 2 else "RGB"
    Image.fromarray(to_bytes(array), mode).save(path, format="PNG", optimize=True)


class Surface:
    """The maps of one material; missing maps are not written."""

    def __init__(self, name, base_linear, roughness, metallic, normal=None, occlusion=None):
        self.name = name
        self.base_linear = base_linear
        self.roughness = roughness
        self.metallic = metallic
        self.normal = normal
        self.occlusion = occlusion

    def write(self, folder):
        written = []
        path = os.path.join(folder, self.name + "_BaseColor.png")
        save_png(path, linear_to_srgb(self.base_linear))
        written.append(path)
        shape = self.roughness.shape
        occlusion = self.occlusion if self.occlusion is not None else np.ones(shape)
        metallic = self.metallic if isinstance(self.metallic, np.ndarray) else np.full(shape, float(self.metallic))
        path = os.path.join(folder, self.name + "_ORM.png")
        save_png(path, np.stack([occlusion, self.roughness, metallic], axis=-1))
        written.append(path)
        if self.normal is not None:
            path = os.path.join(folder, self.name + "_Normal.png")
            save_png(path, self.normal * 0.5 + 0.5)
            written.append(path)
        return written
