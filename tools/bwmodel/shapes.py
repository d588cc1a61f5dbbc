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

# ---- sections and sweeps along a line of the side plane (grips, magazines, straight or curved) ----
#
#     grip = sweep_side(line_stations((z, y), down, [(s, oval(w, front, back)), ...]), "P9_Frame")
#
# A side-plane station is a centre (z, y), a unit tangent (tz, ty) along the line and a closed
# outline of (x, d) points, where d runs across the line in the side plane towards the muzzle
# (for a vertical line pointing down, d is +z). Every outline of one sweep has the same number
# of points in the same winding.


def oval(half_width, front, back, exponent=(3.0, 2.4), points=40):
    """A section (x, d) of a grip or magazine: `half_width` across, `front` ahead of the line and
    `back` behind it; the exponents set how square it is across and along."""
    out = []
    for i in range(points):
        a = 2 * math.pi * i / points
        c, s = math.cos(a), math.sin(a)
        x = math.copysign(abs(c) ** (2 / exponent[0]), c) * half_width
        d = math.copysign(abs(s) ** (2 / exponent[1]), s)
        out.append((x, d * (front if d > 0 else back)))
    return out


def corner_rect(width, depth, front_radius, back_radius, corner_segments=4, offset=0.0):
    """A rectangle (x, d) centred across, `depth` along d around `offset`, whose two front
    corners (d > 0) and two back corners are rounded by their own radii."""
    hw, hd = width / 2, depth / 2
    pts = []
    for sx, sd, r, a0 in ((1, 1, front_radius, 0.0), (-1, 1, front_radius, 90.0),
                          (-1, -1, back_radius, 180.0), (1, -1, back_radius, 270.0)):
        r = max(1e-5, min(r, hw, hd))
        cx, cd = sx * (hw - r), offset + sd * (hd - r)
        for k in range(corner_segments + 1):
            a = math.radians(a0 + 90.0 * k / corner_segments)
            pts.append((cx + r * math.cos(a), cd + r * math.sin(a)))
    return solids._dedupe(pts)


def station(centre, tangent, outline):
    """One section of a side-plane sweep, as 3D points: the outline square to `tangent`."""
    cz, cy = centre
    tz, ty = tangent
    n = math.hypot(tz, ty)
    tz, ty = tz / n, ty / n
    fz, fy = -ty, tz  # across the line, towards the muzzle
    if fz < 0.0 or (fz == 0.0 and fy < 0.0):
        fz, fy = -fz, -fy
    return [(x, cy + d * fy, cz + d * fz) for x, d in outline]


def sweep_side(stations, material, uv=solids.UV_BOX):
    """A loft through side-plane stations (see `station`), capped flat at both ends."""
    return solids.loft(stations, material, uv)


def line_stations(top, direction, profile):
    """Stations down a straight line from `top` (z, y) along `direction` (dz, dy): each profile
    entry is (s, outline) at distance s along the line."""
    dz, dy = direction
    n = math.hypot(dz, dy)
    dz, dy = dz / n, dy / n
    return [station((top[0] + dz * s, top[1] + dy * s), (dz, dy), outline) for s, outline in profile]


def arc_stations(centre, radius, a0, a1, outlines):
    """Stations along an arc of the side plane about `centre` (z, y), from angle a0 to a1
    (degrees, 0 along +z, 90 along +y), one per outline, evenly spaced."""
    out = []
    count = len(outlines)
    for i, outline in enumerate(outlines):
        a = math.radians(a0 + (a1 - a0) * i / (count - 1))
        p = (centre[0] + radius * math.cos(a), centre[1] + radius * math.sin(a))
        out.append(station(p, (-math.sin(a), math.cos(a)), outline))
    return out


def grooves(count, first, step, size, material):
    """`count` boxes of `size` (x, y, z), the first centred on `first`, each next moved by
    `step`: serrations, ribs and slots to cut or fuse in one call."""
    return [solids.box(size, material, center=tuple(f + s * i for f, s in zip(first, step))) for i in range(count)]


def arc_point(top, radius, a0, a):
    """On the arc of the side plane that leaves `top` (z, y) along the tangent of angle a0: the
    point at angle a and its unit tangent. Angles are degrees as in `arc_stations`: 180 runs
    straight down, larger ones lean forward as they go down."""
    c0, s0 = math.cos(math.radians(a0)), math.sin(math.radians(a0))
    cz, cy = top[0] - radius * c0, top[1] - radius * s0
    t = math.radians(a)
    return (cz + radius * math.cos(t), cy + radius * math.sin(t)), (-math.sin(t), math.cos(t))


def arc_sweep(top, radius, a0, a_from, a_to, outline, material, steps=14):
    """A solid swept square to that arc from angle a_from to a_to (a curved magazine, a rib
    along it): `outline` is the (x, d) outline, or a function of the fraction 0..1 along."""
    sections = []
    for i in range(steps + 1):
        f = i / steps
        p, tangent = arc_point(top, radius, a0, a_from + (a_to - a_from) * f)
        sections.append(station(p, tangent, outline(f) if callable(outline) else outline))
    return sweep_side(sections, material)


def arc_end_angle(top, radius, a0, back, below, low):
    """The angle at which to end that arc so that the point `back` behind the line and `below`
    further along it stands at height `low`: where a curved magazine's floor plate rests."""
    def height(a):
        (z, y), (tz, ty) = arc_point(top, radius, a0, a)
        return y - back * tz + below * ty  # across the line, towards the front, is (-ty, tz)
    lo, hi = a0 + 0.5, a0 + 80.0
    for _ in range(60):
        mid = (lo + hi) / 2
        if height(mid) > low:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def arc_cap(top, radius, a0, a, outline, thickness, material):
    """A plate square to that arc at angle a, from just inside the end `thickness` further
    along: a magazine's floor plate."""
    (z, y), (tz, ty) = arc_point(top, radius, a0, a)
    return sweep_side([station((z - tz * 0.001, y - ty * 0.001), (tz, ty), outline),
                       station((z + tz * thickness, y + ty * thickness), (tz, ty), outline)], material)
