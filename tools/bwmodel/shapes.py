"""Shapes that more than one gun is made of, in the game's frame (see space.py).

    section = superellipse(0.019, 0.012, -0.11, 0.06)        # a stock's cross-section, for loft
    grip = raked_grip((-0.083, 0.012), 0.110, 18.0, stations, "Carbine_Polymer")
    rail = picatinny_rail(-0.21, -0.04, 0.062, "SR_Anodized")

All lengths are metres.
"""
import math

from . import solids


def superellipse(half_w_bottom, half_w_top, y_bottom, y_top, exponent=3.0, points=48, x_offset=0.0):
    """A rounded cross-section across the bore (x, y), wider at the bottom than at the top.
    Every call with the same `points` gives the same number of points, for lofting."""
    out = []
    yc, hh = (y_top + y_bottom) / 2, (y_top - y_bottom) / 2
    for i in range(points):
        a = 2 * math.pi * i / points
        c, s = math.cos(a), math.sin(a)
        sx = math.copysign(abs(c) ** (2 / exponent), c)
        sy = math.copysign(abs(s) ** (2 / exponent), s)
        y = yc + sy * hh
        t = (y - y_bottom) / (y_top - y_bottom)
        out.append((x_offset + sx * (half_w_bottom + (half_w_top - half_w_bottom) * t), y))
    return out


def raked_grip(top, length, rake_degrees, stations, material, ring_points=40, side_exponent=3.0,
               depth_exponent=2.4):
    """A pistol grip lofted down its own axis, which leaves `top` (z, y) raked back from
    vertical by `rake_degrees`. Each station is (t along the grip 0..1, extent in front of the
    axis, extent behind it, half-width): a palm swell is a larger back extent, finger ridges
    are steps in the front extent."""
    rake = math.radians(rake_degrees)
    down = (-math.sin(rake), -math.cos(rake))  # (dz, dy) down the grip
    sections = []
    for t, front, back, half_w in stations:
        cz, cy = top[0] + down[0] * length * t, top[1] + down[1] * length * t
        ring = []
        for i in range(ring_points):
            a = 2 * math.pi * i / ring_points
            c, s = math.cos(a), math.sin(a)
            sx = math.copysign(abs(c) ** (2 / side_exponent), c) * half_w
            sd = math.copysign(abs(s) ** (2 / depth_exponent), s)
            d = sd * (front if sd > 0 else back)
            # The section's depth runs along the bore, tilted with the grip.
            ring.append((sx, cy + d * math.sin(rake), cz + d * math.cos(rake)))
        sections.append(ring)
    return solids.loft(sections, material)


# Picatinny rail across-section (x, y above the base), right half from the base up: a foot,
# the 45-degree flanks the clamps bite on, and a chamfered top 15.6 mm wide.
_RAIL_HALF = [(0.0080, 0.0), (0.0080, 0.0030), (0.0106, 0.0056), (0.0106, 0.0066), (0.0090, 0.0082),
              (0.0078, 0.0094)]


def picatinny_rail(z0, z1, y_base, material, slot_pitch=0.01, slot_width=0.00535, slot_depth=0.0047, x=0.0):
    """A Picatinny rail from z0 to z1 standing on y_base, its cross-slots cut on a 10 mm pitch
    (whole slots only, centred on the rail's length)."""
    right = [(x + px, y_base + py) for px, py in _RAIL_HALF]
    left = [(2 * x - px, py) for px, py in reversed(right)]
    outline = right + left
    bar = solids.prism(outline, material, plane="xy", depth=z1 - z0, offset=(z0 + z1) / 2)
    top = y_base + _RAIL_HALF[-1][1]
    count = int(((z1 - z0) - slot_width - 0.004) / slot_pitch) + 1
    first = (z0 + z1) / 2 - (count - 1) * slot_pitch / 2
    slots = [solids.box((0.03, slot_depth * 2, slot_width), material, center=(x, top, first + i * slot_pitch))
             for i in range(count)]
    return bar.cut(*slots)


def rail_top(y_base):
    """The height of a Picatinny rail's top standing on y_base."""
    return y_base + _RAIL_HALF[-1][1]
