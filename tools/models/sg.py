"""SG: a pump-action 12-gauge shotgun with a blued steel receiver, a plain barrel with a brass
bead, a six-shell magazine tube under the barrel, a ribbed walnut fore-end that slides on the
tube and a full walnut stock with a rubber recoil pad. The receiver has the ejection port on
the right and the loading port underneath; the trigger slides straight back in its guard.

Real figures it keeps (metres): overall length 1.0 (pad to muzzle), barrel 0.508 from the bolt
face, height 0.18, bore 55 mm above the model's origin; the pump travels 0.09.

The moving parts keep the mechanism's geometry of data/templates/Gun_SG.json:
  BoltCarrier at the bolt face (0, 0.055, 0.02); its Pump (bolt, action bars and fore-end
  together) at the carrier's origin, travelling 0.09 back to its rear stop.
  Trigger at (0, 0.0, -0.125), the top of its blade, sliding 0.008 straight back.
  Tube (the magazine) at the receiver's front (0, 0.0285, 0.03), along the bore.
The lowest point, the butt's toe, is at y = -0.112; in front the fore-end rests on a bench rest.

The stock slot's items, each a node under Stock: Full (the walnut stock with its pad) and
"Pistol grip" (a polymer cap over the tang and a raked grip, its heel at the same low point).
"""
import math

import bwmodel as bw

B = 0.055              # bore height
CHAMBER = 0.02         # the bolt face at rest
MUZZLE = 0.528
BUTT = -0.47
LOW = -0.112
REC_REAR, REC_FRONT = -0.178, 0.03
REC_HALF = 0.0155
REC_TOP, REC_BOTTOM = B + 0.013, B - 0.05
TRAVEL = 0.09
TUBE_Y = B - 0.0265    # the magazine tube's axis
TUBE_R = 0.0127
TUBE_END = 0.48
FORE_END = (0.125, 0.33)   # the fore-end's ends along the bore, pump forward
FORE_BOTTOM = TUBE_Y - 0.021
CARRIER = (0.0, B, CHAMBER)
TUBE = (0.0, TUBE_Y, REC_FRONT)
TRIGGER = (0.0, REC_BOTTOM - 0.005, -0.125)
TRIGGER_TRAVEL = 0.008

BLUED, STEEL, WOOD, RUBBER, BRASS, POLYMER = "SG_Blued", "SG_Steel", "SG_Wood", "SG_Rubber", "SG_Brass", "SG_Polymer"


# (material, surface, metres per repeat, normal map strength)
FINISHES = [(BLUED, "Blued", (0.12, 0.12), 0.4), (STEEL, "Parkerized", (0.1, 0.1), 0.5),
            (WOOD, "Walnut", (0.36, 0.18), 1.0), (RUBBER, "Rubber", (0.06, 0.06), 1.0),
            (BRASS, "Brass", (0.03, 0.03), 1.0), (POLYMER, "StippledPolymer", (0.06, 0.06), 1.0)]


def finishes():
    for name, surface, tile, strength in FINISHES:
        bw.define_finish(name, surface, tile, strength)


# ---- barrel and magazine tube ----

def barrel():
    profile = [(0.0128, CHAMBER), (0.0128, REC_FRONT - 0.002), (0.0118, REC_FRONT + 0.006), (0.0116, 0.1),
               (0.0110, MUZZLE - 0.001), (0.0105, MUZZLE)]
    solid = bw.lathe(profile, BLUED, axis="z", origin=(0.0, B, 0.0), segments=72)
    bore = bw.cylinder(0.0092, 0.2, BLUED, axis="z", center=(0.0, B, MUZZLE), segments=64)
    chamber = bw.cylinder(0.0102, 0.08, BLUED, axis="z", center=(0.0, B, CHAMBER), segments=48)
    solid = solid.cut(bore, chamber)
    bead = bw.lathe([(0.0, 0.0), (0.0012, 0.0), (0.0019, 0.0012), (0.0017, 0.0026), (0.0, 0.0034)], BRASS, axis="y",
                    origin=(0.0, B + 0.0104, MUZZLE - 0.009), segments=24)
    return solid.join(bead)


def tube():
    """The magazine tube, closed in front by a knurled cap that holds the barrel's lug."""
    body = bw.lathe([(TUBE_R, REC_FRONT - 0.004), (TUBE_R, TUBE_END)], BLUED, axis="z", origin=(0.0, TUBE_Y, 0.0),
                    segments=64)
    body = body.cut(bw.cylinder(TUBE_R - 0.0008, TUBE_END - REC_FRONT + 0.004, BLUED, axis="z",
                                center=(0.0, TUBE_Y, (TUBE_END + REC_FRONT) / 2 - 0.004), segments=64))
    r = TUBE_R + 0.0012
    cap = bw.lathe([(0.0, TUBE_END), (r - 0.0002, TUBE_END), (r, TUBE_END + 0.002), (r, TUBE_END + 0.019),
                    (r - 0.0016, TUBE_END + 0.024), (0.0, TUBE_END + 0.024)], BLUED, axis="z", origin=(0.0, TUBE_Y, 0.0),
                   segments=64)
    knurls = [bw.cylinder(0.0012, 0.014, BLUED, axis="z",
                          center=(r * math.cos(2 * math.pi * i / 24), TUBE_Y + r * math.sin(2 * math.pi * i / 24),
                                  TUBE_END + 0.0105), segments=6) for i in range(24)]
    z = TUBE_END - 0.006
    lug = bw.prism([(z - 0.008, B - 0.004), (z + 0.008, B - 0.004), (z + 0.008, TUBE_Y), (z - 0.008, TUBE_Y)], BLUED,
                   plane="zy", depth=0.012)
    return body.fuse(cap.cut(*knurls), lug)


# ---- receiver and trigger group ----

def receiver_outline():
    """The receiver's side view (z, y): flat top, the tang stepping down into the stock."""
    return [(REC_FRONT, REC_BOTTOM + 0.003), (REC_FRONT, REC_TOP - 0.004), (REC_FRONT - 0.004, REC_TOP),
            (REC_REAR + 0.012, REC_TOP), (REC_REAR, REC_TOP - 0.009), (REC_REAR, REC_BOTTOM + 0.014),
            (REC_REAR + 0.02, REC_BOTTOM), (REC_FRONT - 0.01, REC_BOTTOM)]


def receiver():
    side = bw.prism(receiver_outline(), BLUED, plane="zy", depth=2 * REC_HALF)
    cuts = [
        bw.cylinder(0.0108, REC_FRONT - REC_REAR + 0.02, BLUED, axis="z", center=(0.0, B, -0.07), segments=48),  # bolt way
        bw.box((0.024, 0.0215, 0.083), BLUED, center=(0.012, B - 0.0015, CHAMBER - 0.046)),                    # ejection port
        bw.box((0.0225, 0.03, 0.118), BLUED, center=(0.0, REC_BOTTOM + 0.01, -0.032)),                         # loading port
        bw.box((0.026, 0.03, 0.11), BLUED, center=(0.0, TUBE_Y + 0.002, -0.035)),                              # lifter room
        bw.cylinder(TUBE_R + 0.0004, 0.02, BLUED, axis="z", center=(0.0, TUBE_Y, REC_FRONT), segments=48),       # tube mouth
    ]
    for s in (-1, 1):
        cuts.append(bw.box((0.0035, 0.0075, 0.03), BLUED, center=(s * (TUBE_R + 0.0022), TUBE_Y, REC_FRONT)))    # bar slots
    solid = side.cut(*cuts)
    pins = [bw.cylinder(0.0024, 0.0016, BLUED, axis="x", center=(s * REC_HALF, REC_BOTTOM + 0.008, z), segments=24)
            for z in (-0.155, -0.092) for s in (-1, 1)]
    return solid.fuse(*pins)


def trigger_guard():
    """The trigger plate under the receiver's rear, its guard loop and the cross-bolt safety."""
    top = REC_BOTTOM + 0.001
    plate = bw.prism([(-0.176, top), (-0.09, top), (-0.094, top - 0.012), (-0.166, top - 0.012)], BLUED,
                     plane="zy", depth=0.024)
    plate = plate.cut(bw.box((0.008, 0.03, 0.026), BLUED, center=(0.0, top - 0.006, -0.128)))

    def loop(o):
        pts = [(-0.098 + o, top - 0.011)]
        pts += bw.arc((-0.111, top - 0.031), 0.013 - o, 0.0, -90.0, 6)
        pts += bw.arc((-0.151, top - 0.033), 0.011 - o, -90.0, -180.0, 6)
        pts += [(-0.162 + o, top - 0.011)]
        return pts
    outer = bw.prism(loop(0.0) + [(-0.162, top - 0.008), (-0.098, top - 0.008)], BLUED, plane="zy", depth=0.011)
    inner = bw.prism(loop(0.0034) + [(-0.1586, top), (-0.1014, top)], BLUED, plane="zy", depth=0.02)
    guard = outer.cut(inner)
    safety = bw.cylinder(0.0036, 0.032, STEEL, axis="x", center=(0.0, top - 0.006, -0.168), segments=24)
    return plate.fuse(guard).join(safety)


def blade():
    """The trigger blade, hanging from its slot; built at rest."""
    x, y, z = TRIGGER
    front, back = [], []
    for i in range(9):
        t = i / 8
        yy = y + 0.004 - 0.03 * t
        zz = z + 0.0035 * math.sin(math.pi * t * 0.8) - 0.005 * t * t
        half = 0.0028 - 0.0008 * t
        front.append((zz + half, yy))
        back.append((zz - half, yy))
    c = ((front[-1][0] + back[-1][0]) / 2, front[-1][1])
    cap = bw.arc(c, (front[-1][0] - back[-1][0]) / 2, 0.0, -180.0, 5)[1:-1]
    return bw.prism(front + cap + list(reversed(back)), BLUED, plane="zy", depth=0.0065)


# ---- the pump: bolt, action bars and fore-end, moving together ----

def bolt():
    z0 = CHAMBER
    body = bw.prism(bw.rounded_rect(0.0205, 0.0205, 0.004, 4, center=(0.0, B)), STEEL, plane="xy", depth=0.068,
                    offset=z0 - 0.034)
    head = bw.cylinder(0.0104, 0.012, STEEL, axis="z", center=(0.0, B, z0 - 0.006), segments=48)
    body = body.fuse(head).cut(bw.cylinder(0.0119, 0.0016, STEEL, axis="z", center=(0.0, B, z0), segments=48))
    extractor = bw.box((0.003, 0.0045, 0.016), STEEL, center=(0.0095, B, z0 - 0.009))
    return body.fuse(extractor)


def action_bars():
    bars = []
    for s in (-1, 1):
        bars.append(bw.box((0.0022, 0.007, FORE_END[0] + 0.01 - (CHAMBER - 0.055)), BLUED,
                           center=(s * (TUBE_R + 0.0013), TUBE_Y + 0.001, (FORE_END[0] + 0.01 + CHAMBER - 0.055) / 2)))
    link = bw.box((0.024, 0.006, 0.012), BLUED, center=(0.0, TUBE_Y + 0.013, CHAMBER - 0.05))
    sleeve = bw.lathe([(TUBE_R + 0.0024, FORE_END[0]), (TUBE_R + 0.0024, FORE_END[1] - 0.01)], BLUED, axis="z",
                      origin=(0.0, TUBE_Y, 0.0), segments=48)
    return bars[0].fuse(bars[1], link, sleeve)


def _fore_end_section(z, grow=0.0):
    """Across the fore-end at z: round under the tube, its top edges up beside the barrel."""
    t = (z - FORE_END[0]) / (FORE_END[1] - FORE_END[0])
    ends = min(1.0, min(t, 1.0 - t) / 0.06) ** 0.5
    hw = (0.0205 + 0.0012 * math.sin(math.pi * t)) * (0.82 + 0.18 * ends) + grow
    bottom = FORE_BOTTOM + 0.003 * (1.0 - ends) - grow
    top = B - 0.003 - 0.004 * (1.0 - ends) + grow
    return bw.section_xy(bw.superellipse(hw * 0.92, hw, bottom, top, 2.6, points=48), z)


def fore_end():
    stations = [FORE_END[0] + (FORE_END[1] - FORE_END[0]) * i / 24 for i in range(25)]
    wood = bw.loft([_fore_end_section(z) for z in stations], WOOD)
    channel = bw.cylinder(0.0125, 0.3, WOOD, axis="z", center=(0.0, B, sum(FORE_END) / 2), segments=64)
    bore = bw.cylinder(TUBE_R + 0.003, 0.3, WOOD, axis="z", center=(0.0, TUBE_Y, sum(FORE_END) / 2), segments=64)
    grooves = []
    for i in range(11):
        z = FORE_END[0] + 0.035 + 0.0135 * i
        outer = bw.loft([_fore_end_section(z - 0.0021, 0.003), _fore_end_section(z + 0.0021, 0.003)], WOOD)
        inner = bw.loft([_fore_end_section(z - 0.003, -0.0022), _fore_end_section(z + 0.003, -0.0022)], WOOD)
        grooves.append(outer.cut(inner))
    return wood.cut(channel, bore, *grooves)


# ---- stock ----

def stock():
    # (z, top, bottom, half-width at the bottom, at the top): the wrist behind the receiver,
    # swelling into a half pistol grip below, the comb, and the butt deepening to the toe.
    stations = [
        (REC_REAR + 0.001, REC_TOP - 0.0095, REC_BOTTOM + 0.012, 0.0152, 0.0135),
        (REC_REAR - 0.01, REC_TOP - 0.014, REC_BOTTOM + 0.004, 0.0155, 0.0132),
        (-0.205, B - 0.006, REC_BOTTOM - 0.012, 0.0165, 0.0128),
        (-0.225, B - 0.014, -0.024, 0.0172, 0.0125),
        (-0.245, B - 0.019, -0.035, 0.0176, 0.0125),
        (-0.262, B - 0.021, -0.037, 0.0176, 0.0127),
        (-0.28, B - 0.022, -0.036, 0.0174, 0.0132),
        (-0.30, B - 0.023, -0.042, 0.0176, 0.0138),
        (-0.35, B - 0.026, -0.062, 0.0185, 0.0146),
        (-0.40, B - 0.030, -0.082, 0.0194, 0.0152),
        (BUTT + 0.04, B - 0.034, -0.100, 0.0200, 0.0154),
        (BUTT + 0.021, B - 0.036, LOW + 0.004, 0.0203, 0.0155),
    ]
    wood = bw.loft([bw.section_xy(bw.superellipse(wb, wt, bot, top, 3.0), z) for z, top, bot, wb, wt in stations], WOOD)
    pad_sections = [bw.section_xy(bw.superellipse(0.0205, 0.0158, LOW + 0.001, B - 0.035, 3.0), z)
                    for z in (BUTT + 0.022, BUTT + 0.004)]
    pad_sections.append(bw.section_xy(bw.superellipse(0.0195, 0.015, LOW + 0.0022, B - 0.0365, 3.0), BUTT))
    pad = bw.loft(pad_sections, RUBBER)
    pad = pad.fuse(bw.loft([bw.section_xy(bw.superellipse(0.0207, 0.0159, LOW, B - 0.0345, 3.0), z)
                            for z in (BUTT + 0.022, BUTT + 0.016)], RUBBER))
    grooves = [bw.box((0.05, 0.0015, 0.004), RUBBER, center=(0.0, y, BUTT)) for y in
               [B - 0.045 - 0.0095 * i for i in range(12)]]
    spacer = bw.loft([bw.section_xy(bw.superellipse(0.0206, 0.0159, LOW + 0.0008, B - 0.0343, 3.0), z)
                      for z in (BUTT + 0.0245, BUTT + 0.0222)], BLUED)
    return wood.join(pad.cut(*grooves), spacer)


# ---- pistol-grip rear end ----

GRIP_TOP = (REC_REAR + 0.004, REC_BOTTOM + 0.006)   # (z, y) where the grip's axis leaves the tang
GRIP_RAKE = 18.0
GRIP_STATIONS = [(0.0, 0.020, 0.021, 0.0150), (0.15, 0.0175, 0.024, 0.0152), (0.32, 0.0150, 0.0255, 0.0155),
                 (0.46, 0.0172, 0.026, 0.0157), (0.60, 0.0150, 0.026, 0.0157), (0.76, 0.0172, 0.0255, 0.0155),
                 (0.93, 0.0180, 0.0245, 0.0152), (1.0, 0.0175, 0.0235, 0.0146)]


def _grip(length):
    return bw.raked_grip(GRIP_TOP, length, GRIP_RAKE, GRIP_STATIONS, POLYMER)


def pistol_grip():
    """The pistol-grip rear end instead of the stock: a cap over the receiver's tang, rounded
    off behind it, and a raked polymer grip with finger grooves whose heel rests on the bench
    where the full stock's toe does (y = LOW)."""
    # The grip's length that puts its heel at LOW: the heel drops linearly with the length.
    lows = []
    for length in (0.10, 0.12):
        probe = _grip(length)
        lows.append(probe.bounds()[0].y)
        probe.discard()
    length = 0.10 + (LOW - lows[0]) * 0.02 / (lows[1] - lows[0])
    grip = _grip(length)
    # The cap: the receiver's section continued 22 mm back and rounded in to a dome.
    stations = []
    for i in range(9):
        t = i / 8
        z = REC_REAR + 0.001 - 0.022 * t
        k = math.cos(t * math.pi / 2) ** 0.5 if t < 1 else 0.0
        k = max(k, 0.25)
        hw = REC_HALF * (0.96 * k + 0.04)
        top = REC_TOP - 0.0095 - (1 - k) * 0.016
        bottom = REC_BOTTOM + 0.012 + (1 - k) * 0.01
        stations.append(bw.section_xy(bw.superellipse(hw, hw * 0.9, bottom, top, 3.0), z))
    cap = bw.loft(stations, POLYMER)
    return cap.fuse(grip)


def build(model):
    finishes()
    gun = model.root
    model.mesh("Receiver", gun, receiver(), [BLUED], bevel=0.0006, harden_normals=False)
    model.mesh("Barrel", gun, barrel(), [BLUED, BRASS], bevel=0.0004)
    # The stock slot: one item shown at a time (Gun_SG.json's Stock folder).
    slot = model.node("Stock", gun)
    model.mesh("StockBody", model.node("Full", slot), stock(), [WOOD, RUBBER, BLUED], bevel=0.001)
    model.mesh("PistolGrip", model.node("Pistol grip", slot), pistol_grip(), [POLYMER], bevel=0.0008)
    model.mesh("TriggerGuard", gun, trigger_guard(), [BLUED, STEEL], bevel=0.0006)
    model.mesh("Trigger", gun, blade(), [BLUED], position=TRIGGER, bevel=0.0005)

    carrier = model.node("BoltCarrier", gun, position=CARRIER)
    pump = model.node("Pump", carrier)
    model.mesh("Bolt", pump, bolt(), [STEEL], bevel=0.0004)
    model.mesh("ActionBars", pump, action_bars(), [BLUED], bevel=0.0003)
    model.mesh("ForeEnd", pump, fore_end(), [WOOD], bevel=0.0008)

    model.mesh("Tube", gun, tube(), [BLUED], position=TUBE, bevel=0.0004)
