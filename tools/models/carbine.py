"""The carbine: a magazine-fed self-loading carbine with a walnut stock and handguard, a
parkerised steel receiver with the bolt knob on the right, a two-position lever and a 5.56 mm
box magazine.

Real figures it keeps (metres): overall length 0.906, barrel 0.42 from the bolt face, height
without the magazine 0.20, bore 45 mm above the model's origin, line of sight 85 mm above it.

The moving parts keep the mechanism's geometry of data/templates/Carbine.json:
  BoltCarrier at (0, 0.045, 0.12); the bolt face at its origin, travelling 0.1 back; the knob
  at (0.03, 0, -0.01) in the carrier; the chamber at z 0.122.
  TriggerPivot below the blade at (0, -0.07, -0.047), turned (4, 180, 0) at rest: a pull turns
  the blade back about its local X from 4 to 16 degrees.
  Selector hub at (0.0165, 0.035, -0.075), the lever forward at safe, turned -70 about X at fire.
  MagazineHolder at (0, 0.02, 0.1): the magazine's top, its curve following the drop path
  (0, -0.05, 0.004) -> (0, -0.13, 0.014); the release paddle hinged at (0.0158, -0.016, -0.024).
The lowest points, the magazine's floor plate and the butt's toe, are both at y = -0.112.
"""
import math

import bwmodel as bw

B = 0.045          # bore height
SIGHT = 0.085      # line of sight
CHAMBER = 0.122    # breech face of the barrel
MUZZLE = 0.54
BUTT = -0.366      # back of the butt pad
LOW = -0.112       # magazine floor plate and toe
REC_REAR, REC_FRONT = -0.10, 0.175
REC_HALF = 0.0145
REC_TOP, REC_BOTTOM = 0.063, 0.012
HOLDER = (0.0, 0.02, 0.1)
CARRIER = (0.0, B, 0.12)
TRIGGER_PIVOT = (0.0, -0.07, -0.047)
TRIGGER_REST = (4.0, 180.0, 0.0)
SELECTOR = (0.0165, 0.035, -0.075)
MAG_RELEASE = (0.0158, -0.016, -0.024)  # in the holder

STEEL, BLUED, WOOD, POLYMER, RUBBER = "Carbine_Steel", "Carbine_Blued", "Carbine_Wood", "Carbine_Polymer", "Carbine_Rubber"


def finishes():
    bw.define_finish(STEEL, "Parkerized", tile=(0.12, 0.12), normal_strength=0.6)
    bw.define_finish(BLUED, "Blued", tile=(0.12, 0.12), normal_strength=0.4)
    bw.define_finish(WOOD, "Walnut", tile=(0.36, 0.18))
    bw.define_finish(POLYMER, "StippledPolymer", tile=(0.06, 0.06))
    bw.define_finish(RUBBER, "Rubber", tile=(0.06, 0.06))


# ---- barrel and sights ----

def barrel():
    profile = [(0.0125, CHAMBER), (0.0125, 0.175), (0.0112, 0.185), (0.0096, 0.20), (0.0089, 0.33),
               (0.0085, 0.42), (0.0085, MUZZLE - 0.0008), (0.0078, MUZZLE)]
    solid = bw.lathe(profile, STEEL, axis="z", origin=(0.0, B, 0.0), segments=64)
    bore = bw.cylinder(0.0029, 0.07, STEEL, axis="z", center=(0.0, B, MUZZLE), segments=32)
    chamber = bw.cylinder(0.0051, 0.03, STEEL, axis="z", center=(0.0, B, CHAMBER), segments=32)
    return solid.cut(bore, chamber)


def front_sight():
    z0, length = 0.497, 0.016
    band = bw.lathe([(0.0113, z0), (0.0113, z0 + length)], STEEL, axis="z", origin=(0.0, B, 0.0), segments=64)
    band = band.cut(bw.cylinder(0.0085, length + 0.01, STEEL, axis="z", center=(0.0, B, z0 + length / 2), segments=64))
    tower = bw.prism([(z0 + 0.001, B + 0.006), (z0 + length - 0.001, B + 0.006), (z0 + length - 0.003, B + 0.030),
                      (z0 + 0.003, B + 0.030)], STEEL, plane="zy", depth=0.014)
    ears = []
    for side in (-1, 1):
        ears.append(bw.prism([(z0 + 0.003, B + 0.026), (z0 + length - 0.003, B + 0.026),
                              (z0 + length - 0.0045, SIGHT + 0.0035), (z0 + 0.0045, SIGHT + 0.0035)],
                             STEEL, plane="zy", depth=0.0022, offset=side * 0.0059))
    post = bw.prism([(z0 + 0.0055, B + 0.026), (z0 + 0.0105, B + 0.026), (z0 + 0.0092, SIGHT),
                     (z0 + 0.0068, SIGHT)], STEEL, plane="zy", depth=0.0021)
    return band.fuse(tower, *ears, post)


def rear_sight():
    z = -0.088
    base = bw.box((0.022, 0.005, 0.022), STEEL, center=(0.0, REC_TOP + 0.0015, z))
    leaf = bw.prism([(z - 0.0025, REC_TOP), (z + 0.0025, REC_TOP), (z + 0.002, SIGHT + 0.0055),
                     (z - 0.002, SIGHT + 0.0055)], STEEL, plane="zy", depth=0.012)
    leaf = leaf.cut(bw.cylinder(0.00175, 0.02, STEEL, axis="z", center=(0.0, SIGHT, z), segments=24))
    ears = [bw.prism([(z - 0.006, REC_TOP), (z + 0.006, REC_TOP), (z + 0.003, SIGHT + 0.008), (z - 0.003, SIGHT + 0.008)],
                     STEEL, plane="zy", depth=0.0025, offset=side * 0.0085) for side in (-1, 1)]
    return base.fuse(leaf, *ears)


# ---- receiver ----

def receiver_section(y_bottom, y_top, half_w=REC_HALF, step=0.027):
    """Across the receiver (x, y): a rounded top, flat sides stepping in by 1.8 mm below `step`,
    small radii at the bottom. Every call gives the same number of points, for lofting."""
    step = max(step, y_bottom + 0.004)
    low_w = half_w - 0.0018
    right = bw.arc((low_w - 0.0015, y_bottom + 0.0015), 0.0015, -90.0, 0.0, 2)
    right += [(low_w, step - 0.0018), (half_w, step)]
    right += bw.arc((half_w - 0.0085, y_top - 0.0085), 0.0085, 0.0, 90.0, 6)
    left = [(-x, y) for x, y in reversed(right)]
    return right + left


def receiver():
    stations = [(REC_REAR, 0.0135, 0.0612, REC_HALF - 0.0012), (REC_REAR + 0.005, REC_BOTTOM, REC_TOP, REC_HALF),
                (0.128, REC_BOTTOM, REC_TOP, REC_HALF), (0.150, 0.021, 0.0618, REC_HALF),
                (REC_FRONT - 0.012, 0.0312, 0.0592, 0.0142)]
    body = bw.loft([bw.section_xy(receiver_section(lo, hi, hw), z) for z, lo, hi, hw in stations], STEEL)
    ring = bw.lathe([(0.0142, REC_FRONT - 0.014), (0.0142, REC_FRONT - 0.002), (0.0132, REC_FRONT)], STEEL,
                    axis="z", origin=(0.0, B, 0.0), segments=64)
    well = bw.box((0.0270, 0.022, 0.078), STEEL, center=(0.0, 0.005, 0.111))
    well_flare = bw.prism([(0.072, -0.008), (0.150, -0.008), (0.1485, -0.004), (0.0735, -0.004)], STEEL,
                          plane="zy", depth=0.0296)
    housing = bw.prism([(-0.094, 0.016), (0.006, 0.016), (0.004, -0.003), (-0.086, -0.003)], STEEL,
                       plane="zy", depth=0.0236)
    solid = body.fuse(ring, well, well_flare, housing)
    pins = [bw.cylinder(0.0022, 0.0018, STEEL, axis="x", center=(side * 0.0125, 0.005, z), segments=24)
            for z in (-0.068, -0.024) for side in (-1, 1)]
    solid = solid.fuse(*pins)
    cuts = [
        bw.cylinder(0.0106, CHAMBER - (REC_REAR + 0.006), STEEL, axis="z",
                    center=(0.0, B, (CHAMBER + REC_REAR + 0.006) / 2), segments=48),          # bolt way
        bw.box((0.02, 0.024, 0.064), STEEL, center=(0.014, B + 0.001, 0.103)),                 # ejection port
        bw.box((0.02, 0.0072, 0.072), STEEL, center=(0.014, B, 0.038)),                       # knob slot
        bw.box((0.0242, 0.06, 0.067), STEEL, center=(0.0, 0.006, 0.111)),                     # magazine well
        bw.box((0.0078, 0.03, 0.034), STEEL, center=(0.0, 0.0, -0.052)),                       # trigger slot
    ]
    for side in (-1, 1):
        # Lightening flutes along the top of both sides and a pocket on the left wall.
        cuts.append(bw.cylinder(0.0016, 0.13, STEEL, axis="z", center=(side * REC_HALF, 0.0555, -0.025), segments=16))
    cuts.append(bw.box((0.004, 0.026, 0.07), STEEL, center=(-REC_HALF - 0.001, 0.032, -0.045)))
    cuts.append(bw.box((0.004, 0.022, 0.05), STEEL, center=(-REC_HALF - 0.001, 0.036, 0.075)))
    return solid.cut(*cuts)


def trigger_guard():
    def outline(o):
        pts = [(0.004 - o, 0.006)]
        pts += bw.arc((-0.014, -0.022), 0.018 - o, 0.0, -90.0, 8)
        pts += bw.arc((-0.062, -0.028), 0.012 - o, -90.0, -150.0, 5)
        pts += [(-0.0855 + o * 0.6, -0.01), (-0.0855 + o * 0.6, 0.006)]
        return pts
    outer = bw.prism(outline(0.0), STEEL, plane="zy", depth=0.0095)
    inner = bw.prism(outline(0.0036)[:-2] + [(-0.082, 0.02), (0.0, 0.02)], STEEL, plane="zy", depth=0.02)
    return outer.cut(inner)


# ---- stock, grip, handguard ----

def stock():
    # (z, top, bottom, half-width at the bottom, at the top): a wrist behind the receiver,
    # the comb as the narrow top edge, deepening to the butt.
    stations = []
    for i in range(9):
        t = i / 8
        z = REC_REAR + 0.004 + (-0.350 - REC_REAR - 0.004) * t
        bottom = 0.0125 - (0.0125 - (LOW + 0.0065)) * t ** 1.45
        top = 0.0615 + 0.0055 * math.sin(math.pi * min(1.0, t * 1.6)) ** 0.8 - 0.002 * t
        stations.append((z, top, bottom, 0.0142 + 0.0050 * t ** 0.7, 0.0125 - 0.0025 * math.sin(math.pi * t) + 0.0005 * t))
    sections = [bw.section_xy(bw.superellipse(wb, wt, bot, top, 3.2), z) for z, top, bot, wb, wt in stations]
    wood = bw.loft(sections, WOOD)
    pad_sections = [bw.section_xy(bw.superellipse(0.0192, 0.0123, LOW, 0.0625, 3.2), z) for z in (-0.351, BUTT)]
    pad = bw.loft(pad_sections, RUBBER)
    grooves = [bw.box((0.05, 0.0016, 0.004), RUBBER, center=(0.0, y, BUTT)) for y in
               [0.045 - 0.011 * i for i in range(13)]]
    return wood.join(pad.cut(*grooves))


def grip():
    # Sections across the grip's own axis, raked 18 degrees back from vertical: a palm swell
    # at the back, a ridge for the middle finger at the front and a flared heel.
    # (t along the grip, front extent, back extent from the axis, half-width)
    stations = [(0.0, 0.021, 0.026, 0.0128), (0.12, 0.020, 0.027, 0.0136),
                (0.30, 0.0215, 0.027, 0.0146), (0.42, 0.0185, 0.028, 0.0150),
                (0.55, 0.0205, 0.0285, 0.0153), (0.80, 0.0205, 0.0275, 0.0150),
                (0.94, 0.0215, 0.0280, 0.0152), (1.0, 0.0205, 0.0265, 0.0146)]
    return bw.raked_grip((-0.083, 0.012), 0.110, 18.0, stations, POLYMER)


def handguard():
    z0, z1 = REC_FRONT + 0.003, 0.405
    sections = []
    for z, hw, top, bottom in [(z0, 0.0172, B + 0.0145, B - 0.0265), (0.30, 0.0168, B + 0.0140, B - 0.0262),
                               (z1 - 0.014, 0.0160, B + 0.0132, B - 0.0235), (z1, 0.0146, B + 0.0120, B - 0.0200)]:
        sections.append(bw.section_xy(bw.superellipse(hw, hw * 0.72, bottom, top, 3.2), z))
    wood = bw.loft(sections, WOOD)
    channel = bw.cylinder(0.0102, z1 - z0 + 0.02, WOOD, axis="z", center=(0.0, B, (z0 + z1) / 2), segments=48)
    grooves = [bw.lathe([(0.0, 0.205), (0.0045, 0.210), (0.0045, 0.372), (0.0, 0.377)], WOOD, axis="z",
                        origin=(side * 0.0188, B - 0.008, 0.0), segments=24) for side in (-1, 1)]
    wood = wood.cut(channel, *grooves)
    band = bw.lathe([(0.0104, z1 - 0.001), (0.0142, z1 - 0.001), (0.0150, z1 + 0.002), (0.0150, z1 + 0.008),
                     (0.0104, z1 + 0.010)], STEEL, axis="z", origin=(0.0, B - 0.002, 0.0), segments=64)
    return wood.join(band)


# ---- the moving parts ----

def bolt():
    body = bw.lathe([(0.0, CARRIER[2] - 0.0008), (0.0095, CARRIER[2] - 0.0008), (0.0098, CARRIER[2] - 0.002),
                     (0.0098, 0.036), (0.0092, 0.035), (0.0, 0.035)], BLUED, axis="z", origin=(0.0, B, 0.0), segments=48)
    face = bw.cylinder(0.0049, 0.002, BLUED, axis="z", center=(0.0, B, CARRIER[2]), segments=32)
    flutes = [bw.cylinder(0.0017, 0.06, BLUED, axis="z",
                          center=(0.0098 * math.cos(math.radians(a)), B + 0.0098 * math.sin(math.radians(a)), 0.074),
                          segments=16) for a in (35.0, -35.0, 145.0)]
    body = body.cut(face, *flutes)
    extractor = bw.box((0.003, 0.004, 0.014), BLUED, center=(0.0088, B, CARRIER[2] - 0.008))
    return body.fuse(extractor)


def knob():
    z = CARRIER[2] - 0.01
    stem = bw.box((0.022, 0.0058, 0.0062), BLUED, center=(0.018, B, z))
    ball = bw.lathe([(0.0, 0.0255), (0.0048, 0.0258), (0.0064, 0.0285), (0.0064, 0.0355), (0.0052, 0.0385),
                     (0.0, 0.0392)], BLUED, axis="x", origin=(0.0, B, z), segments=48)
    rings = [bw.lathe([(0.0066, x - 0.0005), (0.0059, x), (0.0066, x + 0.0005)], BLUED, axis="x",
                      origin=(0.0, B, z), segments=48) for x in (0.0300, 0.0318, 0.0336)]
    return stem.fuse(ball).cut(*rings)


def blade():
    pts_front, pts_back = [], []
    top, tip = 0.010, -0.029
    for i in range(13):
        t = i / 12
        y = top + (tip - top) * t
        z = -0.0465 - 0.0042 * math.sin(math.pi * t * 0.9) + 0.0052 * t ** 3
        half = (0.0024 - 0.0008 * t)
        pts_front.append((z + half, y))
        pts_back.append((z - half, y))
    tip_centre = ((pts_front[-1][0] + pts_back[-1][0]) / 2, tip)
    r = (pts_front[-1][0] - pts_back[-1][0]) / 2
    cap = bw.arc(tip_centre, r, 0.0, -180.0, 6)[1:-1]
    outline = pts_front + cap + list(reversed(pts_back))
    return bw.prism(outline, BLUED, plane="zy", depth=0.0064)


def selector_lever():
    x0 = SELECTOR[0]
    hub = bw.lathe([(0.0056, 0.0), (0.0056, 0.0028), (0.0048, 0.0036), (0.0, 0.0036)], BLUED, axis="x",
                   origin=(x0 - 0.002, SELECTOR[1], SELECTOR[2]), segments=48)
    y, z = SELECTOR[1], SELECTOR[2]
    paddle = bw.prism([(z, y - 0.0036), (z + 0.019, y - 0.0026), (z + 0.0215, y), (z + 0.019, y + 0.0026),
                       (z, y + 0.0036)], BLUED, plane="zy", depth=0.0024, offset=x0 + 0.0004)
    ribs = [bw.box((0.0012, 0.0056, 0.0009), BLUED, center=(x0 + 0.0019, y, z + dz)) for dz in (0.011, 0.0138, 0.0166)]
    return hub.fuse(paddle, *ribs)


def _holder(p):
    return (p[0], HOLDER[1] + p[1], HOLDER[2] + p[2])


def magazine_centre(yh):
    """The magazine's centre line (depth centre) in the holder, bending forward as it goes down."""
    t = -yh / 0.13
    return 0.011 + 0.014 * t * t * 0.4 + 0.014 * t * 0.6


def magazine_body(raise_by=0.0):
    """The magazine's body and floor plate, in the holder's frame; `raise_by` lifts the bottom."""
    sections = []
    top_h, bottom_h = 0.003, LOW - HOLDER[1] + 0.0042 + raise_by
    steps = 10
    for i in range(steps + 1):
        yh = top_h + (bottom_h - top_h) * i / steps
        zc = magazine_centre(yh)
        # Pitch each section with the bend so the walls stay square to it.
        dz = magazine_centre(yh - 0.001) - zc
        pitch = math.atan2(dz, 0.001)
        ring = []
        outline = _rib_outline()
        for x, d in outline:
            ring.append((x, HOLDER[1] + yh + d * math.sin(pitch), HOLDER[2] + zc + d * math.cos(pitch)))
        sections.append(ring)
    body = bw.loft(sections, BLUED)
    inside = []
    for i in range(3):
        yh = 0.01 - 0.018 * i
        zc = magazine_centre(yh)
        inside.append([(x, HOLDER[1] + yh, HOLDER[2] + zc + d) for x, d in bw.rounded_rect(0.0204, 0.0612, 0.003, 3)])
    hollow = bw.loft(inside, BLUED)
    lips = bw.box((0.0107, 0.004, 0.05), BLUED, center=(0.0, HOLDER[1] + 0.0045, HOLDER[2] + 0.008))
    body = body.cut(hollow, lips)
    # The floor plate, square to the bend at the bottom.
    yb = bottom_h
    zc = magazine_centre(yb)
    dz = magazine_centre(yb - 0.001) - zc
    pitch_deg = math.degrees(math.atan2(dz, 0.001))
    plate = bw.prism(bw.rounded_rect(0.0715, 0.0262, 0.004, 4), BLUED, plane="zx", depth=0.0042,
                     offset=HOLDER[1] + yb - 0.0021)
    plate = plate.moved((0.0, 0.0, HOLDER[2] + zc + 0.0025))
    plate = plate.rotated(pitch_deg, "X", (0.0, HOLDER[1] + yb, HOLDER[2] + zc))
    return body.fuse(plate)


def _rib_outline():
    """Across the magazine (x, depth): rounded corners, a raised rib on each side."""
    hw, hd, r = 0.0115, 0.032, 0.004
    rib = 0.0011
    pts = []
    # Walk the right side from back to front with two ribs, then mirror for the left.
    right = [(hw, -hd + r)]
    for d0 in (-0.016, 0.006):
        right += [(hw, d0 - 0.003), (hw + rib, d0 - 0.0012), (hw + rib, d0 + 0.0012 + 0.006), (hw, d0 + 0.003 + 0.006)]
    right.append((hw, hd - r))
    pts += right
    pts += bw.arc((hw - r, hd - r), r, 0.0, 90.0, 4)[1:]
    pts += bw.arc((-hw + r, hd - r), r, 90.0, 180.0, 4)
    pts += [(-x, d) for x, d in reversed(right)][1:]
    pts += bw.arc((-hw + r, -hd + r), r, 180.0, 270.0, 4)
    pts += bw.arc((hw - r, -hd + r), r, 270.0, 360.0, 4)[:-1]
    return bw.solids._dedupe(pts)


def follower():
    top = (0.0, HOLDER[1] + 0.0, HOLDER[2] + 0.011)
    block = bw.box((0.0196, 0.008, 0.058), POLYMER, center=(top[0], top[1] - 0.004, top[2]))
    step = bw.box((0.0098, 0.0026, 0.04), POLYMER, center=(0.0049, top[1] + 0.0013, top[2] - 0.004))
    return block.fuse(step).rotated(-12.0, "X", (0.0, top[1], top[2] - 0.026))


def mag_release():
    p = _holder(MAG_RELEASE)
    x0, y, z = p
    plate = bw.prism([(z - 0.002, y - 0.005), (z + 0.019, y - 0.005), (z + 0.021, y), (z + 0.019, y + 0.005),
                      (z - 0.002, y + 0.005)], BLUED, plane="zy", depth=0.0028, offset=x0 + 0.0014)
    ribs = [bw.box((0.001, 0.0085, 0.001), BLUED, center=(x0 + 0.003, y, z + dz)) for dz in (0.011, 0.0135, 0.016)]
    hinge = bw.cylinder(0.0022, 0.011, BLUED, axis="y", center=(x0 + 0.0014, y, z), segments=24)
    return plate.fuse(hinge, *ribs)


def build(model):
    finishes()
    gun = model.root
    model.mesh("Receiver", gun, receiver(), [STEEL], bevel=0.0006)
    model.mesh("Barrel", gun, barrel(), [STEEL], bevel=0.0004)
    model.mesh("FrontSight", gun, front_sight(), [STEEL], bevel=0.0003)
    model.mesh("RearSight", gun, rear_sight(), [STEEL], bevel=0.0003)
    model.mesh("Handguard", gun, handguard(), [WOOD, STEEL], bevel=0.0008)
    model.mesh("Stock", gun, stock(), [WOOD, RUBBER], bevel=0.001)
    model.mesh("Grip", gun, grip(), [POLYMER], bevel=0.0008)
    model.mesh("TriggerGuard", gun, trigger_guard(), [STEEL], bevel=0.0008)

    pivot = model.node("TriggerPivot", gun, position=TRIGGER_PIVOT, rotation=TRIGGER_REST)
    model.mesh("Blade", pivot, blade(), [BLUED], bevel=0.0005)

    sel = model.node("Selector", gun, position=SELECTOR)
    model.mesh("Lever", sel, selector_lever(), [BLUED], bevel=0.0003)

    carrier = model.node("BoltCarrier", gun, position=CARRIER)
    handle = model.node("BoltHandle", carrier)
    model.mesh("Bolt", handle, bolt(), [BLUED], bevel=0.0003)
    model.mesh("Knob", handle, knob(), [BLUED], bevel=0.0004)

    holder = model.node("MagazineHolder", gun, position=HOLDER)
    handle = model.node("MagHandle", holder)
    mag = model.node("Magazine", handle)
    body = magazine_body()
    # The floor plate follows the bend; lift it until its lowest corner stands on the bench.
    lowest = body.bounds()[0].y
    if abs(lowest - LOW) > 1e-5:
        body.discard()
        body = magazine_body(LOW - lowest)
    model.mesh("MagazineBody", mag, body, [BLUED], bevel=0.0005)
    model.mesh("Follower", mag, follower(), [POLYMER], bevel=0.0004, position=(0.0, 0.0, 0.011))
    button = model.node("MagButton", holder, position=MAG_RELEASE)
    model.mesh("Release", button, mag_release(), [BLUED], bevel=0.0003)
