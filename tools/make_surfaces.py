#!/usr/bin/env python3
"""Makes the physically based surface textures in data/textures (no downloads).

Each surface is a set of tileable maps (see texturelib.py): wood along the image's width (the
long axis of the parts it covers), steels, stippled polymer, rubber, brass and copper for the
guns and their cartridges, and oak, paint, plaster and concrete for the workshop. Colours are
linear and follow the real materials' albedo; the PNGs store them sRGB-encoded.

Needs numpy and Pillow (Debian's python3-numpy and python3-pil):
/usr/bin/python3 tools/make_surfaces.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import texturelib as tx  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "textures")


def walnut(w=1024, h=512, seed=100):
    """Oiled walnut: growth rings stretched along the width, open pores, colour drifting slowly."""
    warp = tx.fbm(w, h, 2, 3, seed, octaves=4)
    wobble = tx.fbm(w, h, 8, 2, seed + 1, octaves=3)
    v = np.linspace(0.0, 1.0, h, endpoint=False)[:, None]
    rings = v * 26.0 + warp * 6.0 + wobble * 0.8
    t = rings - np.floor(rings)
    late = tx.smoothstep(0.5, 0.92, t) * (1.0 - tx.smoothstep(0.92, 1.0, t))
    pores = tx.value_noise(w, h, 40, 320, seed + 2)
    pores = tx.smoothstep(0.7, 0.88, pores) * (0.45 + 0.55 * late)
    drift = tx.fbm(w, h, 2, 2, seed + 3, octaves=2)
    light = np.array([0.36, 0.19, 0.09])
    dark = np.array([0.17, 0.08, 0.033])
    base = tx.lerp(light, dark, np.clip(late * 0.75 + (drift - 0.5) * 0.5, 0.0, 1.0))
    base *= (1.0 - 0.45 * pores)[..., None]
    roughness = 0.42 + 0.14 * pores + 0.04 * late
    height = -pores * 0.6 - late * 0.15
    normal = tx.normal_from_height(tx.blur(height, 1), 2.0)
    occlusion = 1.0 - 0.25 * pores
    return tx.Surface("Walnut", base, roughness, 0.0, normal, occlusion)


def parkerized(w=512, h=512, seed=200):
    """Phosphate-finished steel: a dark grey crystalline grain, matt, with faint handling wear."""
    grain = tx.fbm(w, h, 128, 128, seed, octaves=2)
    speck = tx.value_noise(w, h, 256, 256, seed + 1)
    wear = tx.smoothstep(0.68, 0.85, tx.fbm(w, h, 4, 4, seed + 2, octaves=4))
    base = np.array([0.10, 0.10, 0.09]) * (0.85 + 0.3 * grain)[..., None]
    base = tx.lerp(base, np.array([0.16, 0.16, 0.155]), wear * 0.5)
    roughness = 0.6 + 0.08 * (speck - 0.5) - 0.1 * wear
    metallic = 0.7 + 0.15 * wear
    normal = tx.normal_from_height(grain * 0.5 + speck * 0.5, 1.2)
    return tx.Surface("Parkerized", base, roughness, metallic, normal)


def blued(w=256, h=256, seed=300):
    """Blued steel: blue-black and fairly smooth, with polishing lines along the width."""
    lines = tx.value_noise(w, h, 4, 128, seed)
    cloud = tx.fbm(w, h, 3, 3, seed + 1, octaves=3)
    base = tx.lerp(np.array([0.045, 0.047, 0.058]), np.array([0.06, 0.062, 0.08]), cloud)
    base *= (0.92 + 0.16 * lines)[..., None]
    roughness = 0.33 + 0.06 * (lines - 0.5) + 0.05 * (cloud - 0.5)
    normal = tx.normal_from_height(lines, 0.6)
    return tx.Surface("Blued", base, roughness, 1.0, normal)


def stippled_polymer(w=512, h=512, seed=400):
    """Black polymer with a moulded stipple: round bumps about a millimetre apart. The bumps'
    tops, worn by hands, read a little lighter than the pits between them."""
    d = tx.worley(w, h, 64, seed)
    bumps = 1.0 - tx.smoothstep(0.15, 0.55, d)
    fine = tx.value_noise(w, h, 256, 256, seed + 1)
    base = np.array([0.025, 0.025, 0.026]) * (0.7 + 0.7 * bumps + 0.1 * fine)[..., None]
    roughness = 0.68 - 0.1 * bumps + 0.04 * (fine - 0.5)
    normal = tx.normal_from_height(bumps, 3.0)
    occlusion = 0.8 + 0.2 * bumps
    return tx.Surface("StippledPolymer", base, roughness, 0.0, normal, occlusion)


def rubber(w=256, h=256, seed=500):
    """Butt-pad rubber: near black, dull, a soft grain."""
    grain = tx.fbm(w, h, 64, 64, seed, octaves=2)
    base = np.array([0.02, 0.02, 0.02]) * (0.85 + 0.3 * grain)[..., None]
    roughness = 0.85 + 0.06 * (grain - 0.5)
    normal = tx.normal_from_height(grain, 1.0)
    return tx.Surface("Rubber", base, roughness, 0.0, normal)


def brass(w=256, h=256, seed=600):
    """Drawn cartridge brass: bright, with faint draw lines along the width and mild tarnish."""
    lines = tx.value_noise(w, h, 2, 96, seed)
    tarnish = tx.smoothstep(0.55, 0.85, tx.fbm(w, h, 3, 3, seed + 1, octaves=3))
    base = tx.lerp(np.array([0.91, 0.78, 0.42]), np.array([0.70, 0.55, 0.28]), tarnish * 0.6)
    base *= (0.95 + 0.08 * lines)[..., None]
    roughness = 0.27 + 0.06 * (lines - 0.5) + 0.08 * tarnish
    return tx.Surface("Brass", base, roughness, 1.0)


def copper(w=256, h=256, seed=700):
    """A copper bullet jacket: warm, smooth, a little mottled."""
    cloud = tx.fbm(w, h, 4, 4, seed, octaves=3)
    base = tx.lerp(np.array([0.95, 0.64, 0.54]), np.array([0.78, 0.47, 0.36]), cloud * 0.5)
    roughness = 0.3 + 0.06 * (cloud - 0.5)
    return tx.Surface("Copper", base, roughness, 1.0)


def oak_block(w=1024, h=512, seed=800):
    """A butcher-block bench top: oak strips about 45 mm wide along the width, worn and oiled."""
    strips = 11
    v = (np.arange(h) + 0.5) / h
    strip = np.floor(v * strips).astype(int)
    across = np.broadcast_to((v * strips - strip)[:, None], (h, w))
    tone = np.broadcast_to(tx.rng(seed).random(strips)[strip][:, None], (h, w))
    warp = tx.fbm(w, h, 3, strips, seed + 1, octaves=4)
    rings = (v[:, None] * strips * 5.0 + warp * 3.0 + tone * 7.0)
    t = rings - np.floor(rings)
    late = tx.smoothstep(0.6, 0.95, t) * (1.0 - tx.smoothstep(0.95, 1.0, t))
    rays = tx.smoothstep(0.8, 0.95, tx.value_noise(w, h, 48, 512, seed + 2))
    wear = tx.fbm(w, h, 6, 3, seed + 3, octaves=4)
    light = np.array([0.48, 0.33, 0.18])
    dark = np.array([0.30, 0.19, 0.09])
    base = tx.lerp(light, dark, np.clip(late * 0.6 + (tone - 0.5) * 0.5 + (wear - 0.5) * 0.3, 0.0, 1.0))
    base = tx.lerp(base, np.array([0.55, 0.40, 0.24]), rays * 0.4)
    joint = 1.0 - tx.smoothstep(0.0, 0.012, across) * (1.0 - tx.smoothstep(0.988, 1.0, across))
    base *= (1.0 - 0.55 * joint)[..., None]
    roughness = 0.55 + 0.12 * (wear - 0.5) + 0.1 * joint
    height = -joint * 0.8 - late * 0.1
    normal = tx.normal_from_height(height, 1.5)
    occlusion = 1.0 - 0.4 * joint
    return tx.Surface("OakBlock", base, roughness, 0.0, normal, occlusion)


def painted_steel(w=256, h=256, seed=900):
    """Machinery-green paint on steel legs, slightly orange-peeled."""
    peel = tx.fbm(w, h, 32, 32, seed, octaves=2)
    chips = tx.smoothstep(0.84, 0.9, tx.fbm(w, h, 8, 8, seed + 1, octaves=4))
    base = tx.lerp(np.array([0.055, 0.085, 0.07]), np.array([0.12, 0.12, 0.11]), chips)
    base *= (0.93 + 0.14 * peel)[..., None]
    roughness = 0.45 + 0.08 * (peel - 0.5) + 0.2 * chips
    metallic = chips * 0.8
    normal = tx.normal_from_height(peel * 0.6 - chips * 0.4, 1.0)
    return tx.Surface("PaintedSteel", base, roughness, metallic, normal)


def plaster(w=512, h=512, seed=1000):
    """A painted plaster wall: warm light grey, trowel marks and a few scuffs."""
    trowel = tx.fbm(w, h, 6, 4, seed, octaves=5)
    scuffs = tx.smoothstep(0.7, 0.85, tx.fbm(w, h, 5, 5, seed + 1, octaves=4))
    base = tx.lerp(np.array([0.42, 0.40, 0.36]), np.array([0.30, 0.29, 0.27]), scuffs * 0.5)
    base *= (0.94 + 0.12 * trowel)[..., None]
    roughness = 0.82 + 0.06 * (trowel - 0.5)
    normal = tx.normal_from_height(trowel, 4.0)
    return tx.Surface("Plaster", base, roughness, 0.0, normal)


def concrete(w=512, h=512, seed=1100):
    """A sealed concrete floor: grey blotches, fine aggregate, darker stains."""
    blotch = tx.fbm(w, h, 4, 4, seed, octaves=5)
    stones = 1.0 - tx.smoothstep(0.08, 0.3, tx.worley(w, h, 96, seed + 1))
    aggregate = stones * tx.smoothstep(0.45, 0.6, tx.value_noise(w, h, 96, 96, seed + 3))
    stains = tx.smoothstep(0.6, 0.8, tx.fbm(w, h, 3, 3, seed + 2, octaves=4))
    base = tx.lerp(np.array([0.26, 0.26, 0.25]), np.array([0.17, 0.17, 0.165]), np.clip(blotch * 0.6 + stains * 0.5, 0, 1))
    base *= (0.95 + 0.12 * aggregate)[..., None]
    roughness = 0.75 - 0.2 * stains + 0.05 * (aggregate - 0.5)
    normal = tx.normal_from_height(aggregate * 0.5 + blotch * 0.5, 2.0)
    return tx.Surface("Concrete", base, roughness, 0.0, normal)


def pegboard(w=256, h=256, seed=1200):
    """Tempered hardboard with holes on a 25.4 mm grid (eight to a repeat), brown and smooth."""
    fibre = tx.fbm(w, h, 32, 32, seed, octaves=3)
    cells = 8
    x = ((np.arange(w) + 0.5) * cells / w) % 1.0 - 0.5
    y = ((np.arange(h) + 0.5) * cells / h) % 1.0 - 0.5
    d = np.hypot(x[None, :], y[:, None])
    hole = 1.0 - tx.smoothstep(0.12, 0.15, d)
    rim = tx.smoothstep(0.12, 0.15, d) * (1.0 - tx.smoothstep(0.15, 0.2, d))
    base = np.array([0.22, 0.13, 0.07]) * (0.9 + 0.2 * fibre)[..., None]
    base = tx.lerp(base, np.array([0.01, 0.008, 0.006]), hole)
    roughness = 0.6 + 0.05 * (fibre - 0.5) + 0.3 * hole
    normal = tx.normal_from_height(-hole * 0.8 - rim * 0.1, 6.0)
    occlusion = 1.0 - 0.9 * hole
    return tx.Surface("Pegboard", base, roughness, 0.0, normal, occlusion)


def anodized(w=256, h=256, seed=1300):
    """Black anodised aluminium (scope tubes, rings, rails, bipods): near black, a satin sheen,
    fine machining lines along the width under the dye."""
    lines = tx.value_noise(w, h, 3, 160, seed)
    cloud = tx.fbm(w, h, 4, 4, seed + 1, octaves=3)
    base = np.array([0.03, 0.03, 0.035]) * (0.9 + 0.15 * lines + 0.1 * cloud)[..., None]
    roughness = 0.45 + 0.05 * (lines - 0.5) + 0.04 * (cloud - 0.5)
    normal = tx.normal_from_height(lines, 0.4)
    return tx.Surface("Anodized", base, roughness, 1.0, normal)


def composite(w=512, h=512, seed=1400):
    """A moulded composite rifle stock in dark earth: a fine speckled paint over a soft stipple."""
    d = tx.worley(w, h, 48, seed)
    bumps = 1.0 - tx.smoothstep(0.2, 0.6, d)
    speck = tx.smoothstep(0.8, 0.86, tx.value_noise(w, h, 256, 256, seed + 1))
    cloud = tx.fbm(w, h, 3, 3, seed + 2, octaves=3)
    base = tx.lerp(np.array([0.16, 0.13, 0.085]), np.array([0.11, 0.09, 0.06]), cloud * 0.6)
    base = tx.lerp(base, np.array([0.03, 0.028, 0.024]), speck * 0.7)
    base *= (0.92 + 0.12 * bumps)[..., None]
    roughness = 0.62 - 0.06 * bumps + 0.05 * speck
    normal = tx.normal_from_height(bumps, 1.5)
    occlusion = 0.85 + 0.15 * bumps
    return tx.Surface("Composite", base, roughness, 0.0, normal, occlusion)


def hull_plastic(w=256, h=256, seed=1500):
    """A shotgun shell's red plastic hull: glossy, with faint extrusion lines along the width."""
    lines = tx.value_noise(w, h, 2, 128, seed)
    cloud = tx.fbm(w, h, 3, 3, seed + 1, octaves=2)
    base = tx.lerp(np.array([0.45, 0.035, 0.03]), np.array([0.36, 0.025, 0.022]), cloud * 0.5)
    base *= (0.95 + 0.08 * lines)[..., None]
    roughness = 0.32 + 0.05 * (lines - 0.5)
    normal = tx.normal_from_height(lines, 0.3)
    return tx.Surface("HullPlastic", base, roughness, 0.0, normal)


def laminate(w=1024, h=512, seed=1400):
    """Laminated birch stained red-brown: thin glue lines along the width between veneers of
    slightly different tone, each with a faint grain, under a satin varnish."""
    layers = 16
    warp = tx.fbm(w, h, 3, 2, seed, octaves=3)
    v = np.linspace(0.0, 1.0, h, endpoint=False)[:, None] + warp * 0.05
    ply = v * layers
    index = np.floor(ply).astype(int) % layers
    tone = tx.rng(seed + 1).random(layers)[index]
    across = ply - np.floor(ply)
    glue = 1.0 - tx.smoothstep(0.0, 0.06, across) * (1.0 - tx.smoothstep(0.94, 1.0, across))
    grain = tx.value_noise(w, h, 12, 256, seed + 2)
    light = np.array([0.45, 0.2, 0.09])
    dark = np.array([0.26, 0.1, 0.045])
    base = tx.lerp(light, dark, np.clip(tone * 0.7 + (grain - 0.5) * 0.3, 0.0, 1.0))
    base *= (1.0 - 0.25 * glue)[..., None]
    roughness = 0.45 + 0.06 * (grain - 0.5) + 0.05 * glue
    normal = tx.normal_from_height(tx.blur(-glue * 0.3 + grain * 0.2, 1), 1.0)
    return tx.Surface("Laminate", base, roughness, 0.0, normal)


def white_paint(w=64, h=64, seed=1500):
    """The white paint of sight dots: bright, slightly glossy."""
    cloud = tx.fbm(w, h, 4, 4, seed, octaves=2)
    base = np.array([0.82, 0.82, 0.78]) * (0.97 + 0.06 * cloud)[..., None]
    roughness = 0.35 + 0.04 * (cloud - 0.5)
    return tx.Surface("WhitePaint", base, roughness, 0.0)


SURFACES = [walnut, parkerized, blued, stippled_polymer, rubber, brass, copper,
            oak_block, painted_steel, plaster, concrete, pegboard, anodized, composite, hull_plastic,
            laminate, white_paint]


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in SURFACES:
        for path in make().write(OUT):
            print("wrote", os.path.basename(path))


if __name__ == "__main__":
    main()
