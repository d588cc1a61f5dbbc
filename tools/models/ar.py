"""The AR: an American gas-operated rifle in 5.56x45 mm. A flat-top anodised upper with a
Picatinny rail, a flip-up rear sight, the T-shaped charging handle at its rear, the ejection
port with its hinged dust cover on the right and the forward assist behind it; a lower with
the magazine well, an ambidextrous two-position selector (its lever on the right), the pivot
and takedown pins and the magazine release button; a round ribbed handguard behind a
triangular front sight base; a birdcage flash hider; a near-straight 30-round magazine with a
slight curve; a pistol grip; a collapsible stock on the buffer tube.

Real figures it keeps (metres): overall length 0.84 with the stock out (0.76 collapsed),
barrel 0.406 from the breech face, height 0.192 without the magazine (front sight post to the
grip's heel), bore 38 mm under the rail's top.

The moving parts keep the mechanism's geometry of data/templates/Gun_AR.json:
  BoltCarrier at the breech face (0, 0, 0.05); the carrier group is its handle, 0.1 of travel
  back. The charging handle is the carrier's other child: its T sits at (0, 0.020, -0.162) in
  the carrier, on its forward stop, and slides straight back along the bore.
  Dust cover hinged along the port's lower edge at (0.0178, -0.0115, 0.0085): modelled open
  (turned -170 degrees about Z, hanging down the side); closed is (0, 0, 0).
  Selector hub at (0.0154, -0.026, -0.060): safe with the lever forward, -90 about X (lever up)
  to fire single shots.
  TriggerPivot below the blade at (0, -0.085, -0.040), turned (4, 180, 0) at rest: a pull
  turns the blade back about its local X from 4 to 16 degrees.
  MagazineHolder at the magazine's top (0, -0.0155, 0.014); the magazine leaves down its own
  curve. The release button's pivot sits 3 cm ahead of it, so that a 4 degree turn about Y
  presses it in.
  Stock: its front on the buffer tube's axis at (0, 0.003, -0.205) with the stock out; it
  slides 0.08 forward to collapse.
The lowest point, the rear edge of the magazine's floor plate, is at y = LOW.

The handguard slot's items, each a node under Handguard: Short (the ribbed carbine handguard
and the triangular front sight base) and Long (an octagonal free-float handguard to 56 mm
short of the muzzle, railed on top, a low gas block under it and a folding front sight).
"""
import math

import bwmodel as bw
from bwmodel import rigs, shapes

CHAMBER = 0.05
MUZZLE = CHAMBER + 0.406
HIDER_END = MUZZLE + 0.044
BUTT = HIDER_END - 0.84
UPPER_REAR, UPPER_FRONT = -0.103, 0.075
UPPER_HALF = 0.0168
UPPER_TOP, SEAM = 0.024, -0.0165
LOWER_REAR, LOWER_FRONT = -0.100, 0.051
LOWER_HALF = 0.0150
TUBE_Y = 0.003
TRAVEL = 0.10
CARRIER = (0.0, 0.0, CHAMBER)
CHARGING = (0.0, 0.020, -0.162)            # in the carrier
DUST_HINGE = (UPPER_HALF + 0.001, -0.0115, CHAMBER - 0.0415)
DUST_OPEN = (0.0, 0.0, -170.0)
SELECTOR = (LOWER_HALF + 0.0004, -0.026, -0.060)
TRIGGER_PIVOT = (0.0, -0.085, -0.040)
TRIGGER_REST = (4.0, 180.0, 0.0)
HOLDER = (0.0, -0.0155, 0.014)
MAG_TOP = (HOLDER[2], HOLDER[1])
MAG_R = 0.9
MAG_A0 = 181.0
MAG_DEPTH, MAG_WIDTH = 0.0625, 0.0225
MAG_PLATE = 0.005
MAG_BUTTON = (LOWER_HALF, -0.030, -0.027)
MAG_BUTTON_PIVOT = (LOWER_HALF, -0.030, -0.027 + 0.03)
STOCK = (0.0, TUBE_Y, -0.205)
STOCK_SLIDE = 0.08
FSB_Z = UPPER_FRONT + 0.19
SIGHT = 0.062            # front sight post's top above the bore
LOW = -0.215

ALLOY, STEEL, POLYMER, RUBBER = "AR_Anodized", "AR_Steel", "AR_Polymer", "AR_Rubber"


def finishes():
    bw.define_finish(ALLOY, "Anodized", tile=(0.1, 0.1), normal_strength=0.4)
    bw.define_finish(STEEL, "Parkerized", tile=(0.1, 0.1), normal_strength=0.6)
    bw.define_finish(POLYMER, "StippledPolymer", tile=(0.08, 0.08))
    bw.define_finish(RUBBER, "Rubber", tile=(0.06, 0.06))


# ---- barrel, front sight base, flash hider ----

def barrel():
    profile = [(0.0125, CHAMBER), (0.0125, UPPER_FRONT + 0.012), (0.0092, UPPER_FRONT + 0.02), (0.0092, FSB_Z + 0.03),
               (0.0075, FSB_Z + 0.035), (0.0075, MUZZLE - 0.0008), (0.0070, MUZZLE)]
    solid = bw.lathe(profile, STEEL, axis="z", origin=(0.0, 0.0, 0.0), segments=64)
    return solid.cut(bw.cylinder(0.0029, 0.06, STEEL, axis="z", center=(0.0, 0.0, MUZZLE), segments=32),
                     bw.cylinder(0.0051, 0.04, STEEL, axis="z", center=(0.0, 0.0, CHAMBER), segments=32))


def front_sight_base():
    # The triangle: a collar on the barrel, a tower leaning back to the post's ears, the
    # bayonet lug and the sling swivel below; the gas tube runs back from it into the upper.
    z0, z1 = FSB_Z - 0.014, FSB_Z + 0.014
    collar = bw.lathe([(0.0122, z0), (0.0122, z1)], STEEL, axis="z", origin=(0.0, 0.0, 0.0), segments=64)
    tower = bw.prism([(z0, 0.006), (z1, 0.006), (z1 - 0.004, SIGHT - 0.016), (z0 + 0.014, SIGHT - 0.014),
                      (z0 + 0.002, 0.020)], STEEL, plane="zy", depth=0.016)
    ears = [bw.prism([(z0 + 0.013, SIGHT - 0.018), (z1 - 0.004, SIGHT - 0.018), (z1 - 0.005, SIGHT + 0.002),
                      (z0 + 0.015, SIGHT + 0.002)], STEEL, plane="zy", depth=0.0026, offset=side * 0.0072)
            for side in (-1, 1)]
    post = bw.box((0.0022, 0.016, 0.0022), STEEL, center=(0.0, SIGHT - 0.008, z0 + 0.019))
    lug = bw.box((0.0075, 0.012, 0.022), STEEL, center=(0.0, -0.016, z1 - 0.006))
    swivel = bw.box((0.004, 0.012, 0.012), STEEL, center=(0.0, -0.018, z0 + 0.004))
    solid = collar.fuse(tower, post, lug, swivel, *ears)
    solid = solid.cut(bw.cylinder(0.0074, 0.04, STEEL, axis="z", center=(0.0, 0.0, FSB_Z), segments=64),
                      bw.cylinder(0.004, 0.01, STEEL, axis="x", center=(0.0, -0.018, z0 + 0.004), segments=16))
    gas = bw.cylinder(0.0024, FSB_Z - UPPER_FRONT, STEEL, axis="z", center=(0.0, 0.0125, (FSB_Z + UPPER_FRONT) / 2),
                      segments=16)
    return solid.join(gas)


def flash_hider():
    body = bw.lathe([(0.0092, MUZZLE - 0.006), (0.0108, MUZZLE), (0.0108, HIDER_END - 0.002), (0.0100, HIDER_END)],
                    STEEL, axis="z", origin=(0.0, 0.0, 0.0), segments=64)
    body = body.cut(bw.cylinder(0.0072, HIDER_END - MUZZLE + 0.02, STEEL, axis="z",
                                center=(0.0, 0.0, (MUZZLE + HIDER_END) / 2 + 0.01), segments=48),
                    bw.cylinder(0.0074, 0.008, STEEL, axis="z", center=(0.0, 0.0, MUZZLE - 0.004), segments=48))
    # The cage's slots all round but the bottom.
    slots = [bw.box((0.003, 0.012, 0.026), STEEL, center=(0.0, 0.011, HIDER_END - 0.017)).rotated(a, "Z", (0.0, 0.0, 0.0))
             for a in (-100.0, -50.0, 0.0, 50.0, 100.0)]
    return body.cut(*slots)


def handguard():
    z0, z1 = UPPER_FRONT + 0.010, FSB_Z - 0.022
    # Round, with eight ribs along it: its section is a circle with eight shallow flutes.
    section = []
    for i in range(96):
        a = 2 * math.pi * i / 96
        flute = math.cos(8 * a + math.pi / 8) > 0.8
        r = 0.0203 if flute else 0.0215
        section.append((r * math.cos(a), 0.001 + r * math.sin(a)))
    outer = bw.prism(section, POLYMER, plane="xy", depth=z1 - z0, offset=(z0 + z1) / 2,
                     uv=bw.uv_cylinder((0.0, 0.001, 0.0), "z"))
    outer = outer.cut(bw.cylinder(0.0165, z1 - z0 + 0.01, POLYMER, axis="z", center=(0.0, 0.001, (z0 + z1) / 2),
                                  segments=48))
    ring = bw.lathe([(0.0140, UPPER_FRONT - 0.001), (0.0205, UPPER_FRONT + 0.002), (0.0245, z0 + 0.002),
                     (0.0245, z0 + 0.006), (0.0140, z0 + 0.006)], ALLOY, axis="z", origin=(0.0, 0.001, 0.0), segments=64)
    cap = bw.lathe([(0.0095, z1 - 0.002), (0.0205, z1 - 0.002), (0.0205, z1 + 0.006), (0.0095, z1 + 0.008)], STEEL,
                   axis="z", origin=(0.0, 0.001, 0.0), segments=64)
    return outer.join(ring, cap)


LONG_END = 0.400          # the free-float handguard's front end
RAIL_BASE = UPPER_TOP - 0.001


def _octagon(half, y_bottom, y_top, chamfer):
    """A tube's section across the bore: a rectangle `2*half` wide whose corners are cut at 45
    degrees by `chamfer`, counter-clockwise."""
    return [(half, y_bottom + chamfer), (half, y_top - chamfer), (half - chamfer, y_top), (-half + chamfer, y_top),
            (-half, y_top - chamfer), (-half, y_bottom + chamfer), (-half + chamfer, y_bottom),
            (half - chamfer, y_bottom)]


def free_float_handguard():
    """The long handguard: an octagonal alloy tube clamped on the barrel nut, reaching nearly
    to the muzzle, with a Picatinny rail along its whole top that runs on from the upper's, and
    rows of accessory slots on its sides and underneath."""
    z0, z1 = UPPER_FRONT + 0.001, LONG_END
    half, bottom, top, chamfer = 0.0200, -0.0195, RAIL_BASE, 0.0115
    tube = bw.prism(_octagon(half, bottom, top, chamfer), ALLOY, plane="xy", depth=z1 - z0, offset=(z0 + z1) / 2)
    inner = bw.prism(_octagon(half - 0.0028, bottom + 0.0028, top - 0.0028, chamfer - 0.0012), ALLOY, plane="xy",
                     depth=z1 - z0 - 0.008, offset=(z0 + z1) / 2 + 0.004)
    rear_hole = bw.cylinder(0.0160, 0.02, ALLOY, axis="z", center=(0.0, 0.0, z0), segments=64, uv=bw.UV_BOX)
    front_hole = bw.cylinder(0.0120, 0.02, ALLOY, axis="z", center=(0.0, 0.0, z1), segments=64, uv=bw.UV_BOX)
    cuts = [inner, rear_hole, front_hole]
    # Accessory slots, 32 mm by 7 mm, on a 40 mm pitch: on both sides and along the bottom.
    mid_y = (bottom + top) / 2 - 0.001
    for i in range(7):
        z = z0 + 0.048 + 0.042 * i
        for side in (-1, 1):
            cuts.append(bw.box((0.01, 0.0072, 0.032), ALLOY, center=(side * half, mid_y, z)))
        cuts.append(bw.box((0.0072, 0.01, 0.032), ALLOY, center=(0.0, bottom, z)))
    # A clamp at the rear: the split and its two cross bolts underneath.
    cuts.append(bw.box((0.0016, 0.012, 0.03), ALLOY, center=(0.0, bottom, z0 + 0.016)))
    tube = tube.cut(*cuts)
    bolts = [bw.cylinder(0.0022, 0.006, ALLOY, axis="x", center=(side * 0.006, bottom + 0.002, z0 + 0.016 + dz),
                         segments=16, uv=bw.UV_BOX) for side in (-1, 1) for dz in (-0.008, 0.008)]
    rail = bw.picatinny_rail(z0 + 0.001, z1 - 0.001, RAIL_BASE, ALLOY)
    return tube.fuse(*bolts).join(rail)


def gas_block():
    """The low-profile gas block under the long handguard and the gas tube back to the upper."""
    collar = bw.lathe([(0.0120, FSB_Z - 0.011), (0.0120, FSB_Z + 0.011)], STEEL, axis="z", origin=(0.0, 0.0, 0.0),
                      segments=64)
    round_uv = bw.uv_cylinder((0.0, 0.0, 0.0), "z")
    top = bw.box((0.014, 0.010, 0.022), STEEL, center=(0.0, 0.010, FSB_Z), uv=round_uv)
    block = collar.fuse(top).cut(bw.cylinder(0.0092, 0.04, STEEL, axis="z", center=(0.0, 0.0, FSB_Z), segments=64))
    screws = [bw.cylinder(0.0016, 0.003, STEEL, axis="y", center=(0.0, -0.0115, FSB_Z + dz), segments=16, uv=round_uv)
              for dz in (-0.005, 0.005)]
    gas = bw.cylinder(0.0024, FSB_Z - UPPER_FRONT, STEEL, axis="z", center=(0.0, 0.0125, (FSB_Z + UPPER_FRONT) / 2),
                      segments=16)
    return block.fuse(*screws).join(gas)


def folding_front_sight():
    """A folding front sight clamped on the handguard's rail near its front, standing up: its
    post's top at the line of sight the rear sight's aperture gives."""
    z = LONG_END - 0.022
    rail_top = bw.rail_top(RAIL_BASE)
    base = bw.prism([(z - 0.014, rail_top - 0.004), (z + 0.014, rail_top - 0.004), (z + 0.014, rail_top + 0.004),
                     (z - 0.012, rail_top + 0.006)], ALLOY, plane="zy", depth=0.024)
    base = base.cut(bw.box((0.018, 0.0068, 0.04), ALLOY, center=(0.0, rail_top - 0.0021, z)))
    clamp = bw.cylinder(0.0028, 0.004, ALLOY, axis="x", center=(0.0135, rail_top - 0.0006, z), segments=16, uv=bw.UV_BOX)
    hinge = bw.cylinder(0.0026, 0.022, ALLOY, axis="x", center=(0.0, rail_top + 0.0065, z - 0.007),
                        segments=24, uv=bw.UV_BOX)
    # The leaf, hinged at its rear foot, with two ears round the post.
    leaf = bw.prism([(z - 0.010, rail_top + 0.004), (z + 0.006, rail_top + 0.004), (z + 0.002, SIGHT + 0.002),
                     (z - 0.006, SIGHT + 0.002)], ALLOY, plane="zy", depth=0.016)
    leaf = leaf.cut(bw.box((0.0106, 0.016, 0.03), ALLOY, center=(0.0, SIGHT - 0.004, z)))
    post = bw.box((0.0022, 0.013, 0.0022), ALLOY, center=(0.0, SIGHT - 0.0065, z - 0.002))
    return base.fuse(clamp, hinge, leaf, post)


# ---- upper ----

def upper():
    section = shapes.corner_rect(2 * UPPER_HALF, UPPER_TOP - SEAM, 0.0035, 0.0015, offset=(UPPER_TOP + SEAM) / 2)
    body = bw.prism(section, ALLOY, plane="xy", depth=UPPER_FRONT - UPPER_REAR, offset=(UPPER_FRONT + UPPER_REAR) / 2)
    barrel_nut = bw.lathe([(0.0155, UPPER_FRONT - 0.004), (0.0155, UPPER_FRONT + 0.004)], ALLOY, axis="z",
                          origin=(0.0, 0.0, 0.0), segments=64)
    # The forward assist: a round housing leaning back and out from behind the port.
    fa = bw.lathe([(0.0075, 0.0), (0.0075, 0.028), (0.0058, 0.030), (0.0058, 0.036), (0.0064, 0.037),
                   (0.0064, 0.044), (0.0, 0.0445)], ALLOY, axis="z", origin=(0.0, 0.0, 0.0), segments=48)
    fa = fa.rotated(180.0 - 22.0, "Y", (0.0, 0.0, 0.0)).moved((0.009, 0.008, CHAMBER - 0.09))
    body = body.fuse(barrel_nut, fa)
    cuts = [
        bw.cylinder(0.0158, UPPER_FRONT - UPPER_REAR + 0.01, ALLOY, axis="z", center=(0.0, 0.002, (UPPER_FRONT + UPPER_REAR) / 2 - 0.012),
                    segments=64),                                                                   # the carrier's bore
        bw.box((0.012, 0.0195, 0.066), ALLOY, center=(UPPER_HALF, -0.0005, CHAMBER - 0.042)),      # ejection port
        bw.box((0.012, 0.010, 0.04), ALLOY, center=(0.0, 0.019, UPPER_REAR + 0.01)),              # charging handle's way
        bw.box((0.04, 0.006, 0.018), ALLOY, center=(0.0, SEAM + 0.001, UPPER_REAR + 0.006)),      # takedown lug seat
    ]
    body = body.cut(*cuts)
    hinge = bw.cylinder(0.0011, 0.068, STEEL, axis="z", center=(DUST_HINGE[0], DUST_HINGE[1], DUST_HINGE[2]), segments=16)
    deflector = bw.prism([(-0.020, 0.004), (-0.010, 0.004), (-0.012, -0.008), (-0.020, -0.010)], ALLOY, plane="zy",
                         depth=0.005, offset=UPPER_HALF + 0.002)
    rail = bw.picatinny_rail(UPPER_REAR + 0.003, UPPER_FRONT - 0.002, UPPER_TOP - 0.001, ALLOY)
    return body.fuse(deflector).join(hinge, rail)


def rear_sight():
    z = UPPER_REAR + 0.022
    base = bw.box((0.022, 0.008, 0.026), ALLOY, center=(0.0, bw.rail_top(UPPER_TOP - 0.001) + 0.002, z))
    leaf = bw.prism([(z - 0.004, 0.040), (z + 0.002, 0.040), (z + 0.001, 0.062), (z - 0.003, 0.062)], ALLOY,
                    plane="zy", depth=0.018)
    leaf = leaf.cut(bw.cylinder(0.0016, 0.02, ALLOY, axis="z", center=(0.0, SIGHT - 0.006, z), segments=24))
    guards = [bw.prism([(z - 0.006, 0.040), (z + 0.006, 0.040), (z + 0.002, 0.064), (z - 0.004, 0.064)], ALLOY,
                       plane="zy", depth=0.0025, offset=side * 0.0105) for side in (-1, 1)]
    return base.fuse(leaf, *guards)


# ---- lower ----

def lower():
    outline = [(LOWER_FRONT, SEAM), (LOWER_FRONT, -0.040), (LOWER_FRONT - 0.008, -0.052), (-0.024, -0.052),
               (-0.028, -0.040), (-0.070, -0.040), (-0.084, -0.036), (LOWER_REAR, -0.026), (LOWER_REAR, SEAM)]
    body = bw.prism(outline, ALLOY, plane="zy", depth=2 * LOWER_HALF)
    # The magazine well flares at its mouth; the buffer tube's ring at the rear.
    flare = bw.prism([(LOWER_FRONT + 0.003, -0.045), (LOWER_FRONT - 0.004, -0.058), (-0.026, -0.058), (-0.030, -0.045)],
                     ALLOY, plane="zy", depth=2 * LOWER_HALF + 0.004)
    boss = bw.lathe([(0.0178, LOWER_REAR - 0.001), (0.0178, LOWER_REAR + 0.012)], ALLOY, axis="z",
                    origin=(0.0, TUBE_Y, 0.0), segments=64)
    body = body.fuse(flare, boss)
    well = shapes.arc_sweep(MAG_TOP, MAG_R, MAG_A0, MAG_A0 - 3.0, MAG_A0 + 4.0, mag_outline(0.0006), ALLOY, steps=2)
    cuts = [well, bw.box((0.0078, 0.03, 0.030), ALLOY, center=(0.0, -0.036, -0.038))]
    # The bolt catch's recess on the left, the grooves of the well's front.
    cuts += shapes.grooves(4, (0.0, -0.030, LOWER_FRONT), (0.0, -0.006, 0.0), (0.04, 0.0022, 0.0035), ALLOY)
    body = body.cut(*cuts)
    pins = [bw.lathe([(0.0034, 0.0), (0.0034, 0.0012), (0.0025, 0.0018), (0.0, 0.0019)], STEEL, axis="x",
                     origin=(LOWER_HALF - 0.0002, -0.012, z), segments=24) for z in (LOWER_FRONT - 0.012, LOWER_REAR + 0.016)]
    pins += [bw.lathe([(0.0026, 0.0), (0.0026, 0.0009), (0.0, 0.0012)], STEEL, axis="x",
                      origin=(LOWER_HALF - 0.0002, y, z), segments=16) for y, z in ((-0.032, -0.030), (-0.031, -0.047))]
    return body.join(*pins)


def trigger_guard():
    outer = bw.prism([(-0.024, -0.040), (-0.024, -0.066), (-0.028, -0.069), (-0.080, -0.069), (-0.090, -0.040)], ALLOY,
                     plane="zy", depth=0.012)
    inner = bw.prism([(-0.0275, -0.038), (-0.0275, -0.0645), (-0.079, -0.0655), (-0.085, -0.038)], ALLOY, plane="zy",
                     depth=0.02)
    return outer.cut(inner)


def grip():
    stations = [(0.0, 0.017, 0.022, 0.0130), (0.2, 0.0165, 0.024, 0.0140), (0.35, 0.0140, 0.025, 0.0145),
                (0.48, 0.0165, 0.0255, 0.0148), (0.62, 0.0140, 0.0255, 0.0148), (0.78, 0.0165, 0.025, 0.0146),
                (0.95, 0.0175, 0.0245, 0.0145), (1.0, 0.0170, 0.0235, 0.0140)]
    return bw.raked_grip((-0.084, -0.036), 0.092, 25.0, stations, POLYMER)


def buffer_tube():
    tube = bw.lathe([(0.0148, LOWER_REAR - 0.012), (0.0148, BUTT + 0.03), (0.0135, BUTT + 0.026), (0.0, BUTT + 0.025)],
                    ALLOY, axis="z", origin=(0.0, TUBE_Y, 0.0), segments=64)
    nut = bw.lathe([(0.0182, LOWER_REAR - 0.013), (0.0182, LOWER_REAR - 0.004)], STEEL, axis="z",
                   origin=(0.0, TUBE_Y, 0.0), segments=48)
    nut = nut.cut(*[bw.box((0.004, 0.004, 0.012), STEEL, center=(0.0, TUBE_Y + 0.018, LOWER_REAR - 0.008)).rotated(
        a, "Z", (0.0, TUBE_Y, 0.0)) for a in (0.0, 60.0, 120.0, 180.0, 240.0, 300.0)])
    plate = bw.prism([(LOWER_REAR - 0.012, TUBE_Y + 0.012), (LOWER_REAR - 0.004, TUBE_Y + 0.012),
                      (LOWER_REAR - 0.004, -0.030), (LOWER_REAR - 0.012, -0.028)], STEEL, plane="zy", depth=0.024)
    plate = plate.cut(bw.cylinder(0.0149, 0.03, STEEL, axis="z", center=(0.0, TUBE_Y, LOWER_REAR - 0.008), segments=48))
    front, back = LOWER_REAR - 0.014, BUTT + 0.03
    ridge = bw.box((0.006, 0.006, front - back), ALLOY, center=(0.0, TUBE_Y - 0.0148, (front + back) / 2))
    return tube.fuse(ridge).join(nut, plate)


def stock():
    # The collapsible stock: a sleeve round the tube, a slanted web down to the toe, a rubber
    # butt pad, the release latch under the sleeve.
    z0 = STOCK[2]
    sleeve = bw.lathe([(0.0190, z0), (0.0205, z0 + 0.004), (0.0205, BUTT + 0.012), (0.0190, BUTT + 0.006)], POLYMER,
                      axis="z", origin=(0.0, TUBE_Y, 0.0), segments=64)
    web = bw.prism([(z0, TUBE_Y - 0.010), (BUTT + 0.012, TUBE_Y - 0.010), (BUTT + 0.006, -0.086), (BUTT + 0.032, -0.086),
                    (z0 + 0.006, TUBE_Y - 0.020)], POLYMER, plane="zy", depth=0.024)
    cheek = bw.prism([(z0 - 0.015, TUBE_Y + 0.015), (BUTT + 0.012, TUBE_Y + 0.015), (BUTT + 0.006, TUBE_Y + 0.027),
                      (z0 - 0.030, TUBE_Y + 0.023)], POLYMER, plane="zy", depth=0.030)
    butt = bw.prism([(BUTT + 0.018, TUBE_Y + 0.027), (BUTT + 0.006, TUBE_Y + 0.027), (BUTT + 0.006, -0.086),
                     (BUTT + 0.024, -0.086)], POLYMER, plane="zy", depth=0.040)
    body = sleeve.fuse(web, cheek, butt)
    body = body.cut(bw.cylinder(0.0150, 0.2, POLYMER, axis="z", center=(0.0, TUBE_Y, z0 - 0.02), segments=48),
                    bw.prism([(z0 - 0.018, -0.018), (BUTT + 0.028, -0.020), (BUTT + 0.026, -0.072)], POLYMER,
                             plane="zy", depth=0.05))
    latch = bw.box((0.009, 0.006, 0.03), POLYMER, center=(0.0, TUBE_Y - 0.021, z0 - 0.006))
    pad = bw.prism([(BUTT + 0.0065, TUBE_Y + 0.027), (BUTT, TUBE_Y + 0.027), (BUTT, -0.088), (BUTT + 0.0065, -0.087)],
                   RUBBER, plane="zy", depth=0.042)
    pad = pad.cut(*shapes.grooves(9, (0.0, TUBE_Y + 0.016, BUTT), (0.0, -0.011, 0.0), (0.05, 0.0016, 0.004), RUBBER))
    return body.fuse(latch).join(pad)


# ---- the moving parts ----

def carrier_group():
    f = CARRIER[2]
    bolt = bw.lathe([(0.0, f - 0.0008), (0.0072, f - 0.0008), (0.0075, f - 0.002), (0.0075, f - 0.016),
                     (0.0, f - 0.016)], STEEL, axis="z", origin=(0.0, 0.0, 0.0), segments=48)
    bolt = bolt.cut(bw.cylinder(0.0049, 0.002, STEEL, axis="z", center=(0.0, 0.0, f), segments=32))
    lugs = [bw.box((0.004, 0.004, 0.006), STEEL, center=(0.0, 0.0078, f - 0.004)).rotated(a, "Z", (0.0, 0.0, 0.0))
            for a in (0.0, 51.4, 102.8, 154.2, 205.6, 257.0, 308.4)]
    bolt = bolt.fuse(*lugs)
    body = bw.lathe([(0.0, f - 0.015), (0.0150, f - 0.015), (0.0155, f - 0.018), (0.0155, f - 0.170), (0.0, f - 0.170)],
                    STEEL, axis="z", origin=(0.0, 0.002, 0.0), segments=64)
    # The forward assist's notches on its right, the cam pin, the gas key on top.
    notches = shapes.grooves(6, (0.0155, 0.004, f - 0.060), (0.0, 0.0, -0.0035), (0.003, 0.008, 0.0018), STEEL)
    body = body.cut(*notches)
    cam = bw.box((0.006, 0.005, 0.008), STEEL, center=(0.0, 0.0175, f - 0.030))
    key = bw.box((0.008, 0.006, 0.04), STEEL, center=(0.0, 0.0180, f - 0.070))
    return bolt.join(body.fuse(cam, key))


def charging_handle():
    cz = CARRIER[2] + CHARGING[2]
    y = CHARGING[1]
    shaft = bw.box((0.009, 0.005, 0.16), ALLOY, center=(0.0, y, cz + 0.085))
    tee = bw.prism(shapes.corner_rect(0.040, 0.011, 0.004, 0.002, offset=cz - 0.002), ALLOY, plane="zx", depth=0.0065,
                   offset=y)
    latch = bw.prism([(cz - 0.005, y - 0.003), (cz + 0.028, y - 0.003), (cz + 0.030, y + 0.003), (cz - 0.005, y + 0.003)],
                     ALLOY, plane="zy", depth=0.006, offset=-0.016)
    return shaft.fuse(tee, latch)


def dust_cover():
    hz = DUST_HINGE[2]
    x, y = DUST_HINGE[0] + 0.0004, DUST_HINGE[1]
    plate = bw.prism([(hz - 0.035, y + 0.0005), (hz + 0.035, y + 0.0005), (hz + 0.035, y + 0.0215), (hz - 0.033, y + 0.0215),
                      (hz - 0.035, y + 0.019)], STEEL, plane="zy", depth=0.0012, offset=x)
    knuckles = [bw.cylinder(0.0018, 0.008, STEEL, axis="z", center=(DUST_HINGE[0], y, hz + dz), segments=16)
                for dz in (-0.026, 0.0, 0.026)]
    latch = bw.box((0.0018, 0.003, 0.006), STEEL, center=(x - 0.001, y + 0.020, hz + 0.012))
    closed = plate.fuse(latch, *knuckles)
    return closed.rotated(DUST_OPEN[2], "Z", DUST_HINGE)


def selector_lever():
    x, y, z = SELECTOR
    hub = bw.cylinder(0.0058, 0.0026, STEEL, axis="x", center=(x + 0.0009, y, z), segments=32)
    lever = bw.prism([(z, y - 0.0032), (z + 0.016, y - 0.0024), (z + 0.019, y), (z + 0.016, y + 0.0024), (z, y + 0.0032)],
                     STEEL, plane="zy", depth=0.0022, offset=x + 0.0026)
    ridges = shapes.grooves(3, (x + 0.0040, y, z + 0.010), (0.0, 0.0, 0.0025), (0.0010, 0.0052, 0.0008), STEEL)
    return hub.fuse(lever, *ridges)


def blade():
    front, back = [], []
    top, tip = -0.034, -0.062
    for i in range(11):
        t = i / 10
        y = top + (tip - top) * t
        z = -0.038 - 0.0035 * math.sin(math.pi * t * 0.9) + 0.004 * t ** 3
        half = 0.0023 - 0.0007 * t
        front.append((z + half, y))
        back.append((z - half, y))
    r = (front[-1][0] - back[-1][0]) / 2
    cap = bw.arc(((front[-1][0] + back[-1][0]) / 2, tip), r, 0.0, -180.0, 6)[1:-1]
    return bw.prism(front + cap + list(reversed(back)), STEEL, plane="zy", depth=0.0065)


def mag_outline(extra=0.0, width=MAG_WIDTH, depth=MAG_DEPTH):
    return shapes.corner_rect(width + 2 * extra, depth + 2 * extra, 0.008, 0.004)


def mag_end_angle():
    return shapes.arc_end_angle(MAG_TOP, MAG_R, MAG_A0, MAG_DEPTH / 2 + 0.0025, MAG_PLATE, LOW)


def magazine_body():
    end = mag_end_angle()
    body = shapes.arc_sweep(MAG_TOP, MAG_R, MAG_A0, MAG_A0, end, mag_outline(), ALLOY)
    # Two ribs pressed along each side, the stamped stop near the top.
    ribs = [shapes.arc_sweep(MAG_TOP, MAG_R, MAG_A0, MAG_A0 + 1.5, end - 0.8,
                             [(side * MAG_WIDTH / 2 + x, d0 + d) for x, d in bw.rounded_rect(0.0018, 0.006, 0.0007, 2)],
                             ALLOY)
            for side in (-1, 1) for d0 in (-0.016, 0.008)]
    body = body.fuse(*ribs)
    hollow = shapes.arc_sweep(MAG_TOP, MAG_R, MAG_A0, MAG_A0 - 1.0, MAG_A0 + 1.5, mag_outline(-0.001), ALLOY, steps=2)
    lips = bw.box((0.012, 0.008, 0.05), ALLOY, center=(0.0, HOLDER[1] + 0.003, HOLDER[2] - 0.004))
    body = body.cut(hollow, lips)
    plate = shapes.arc_cap(MAG_TOP, MAG_R, MAG_A0, end, mag_outline(0.0018), MAG_PLATE, POLYMER)
    return body.join(plate)


def follower():
    return shapes.arc_sweep(MAG_TOP, MAG_R, MAG_A0, MAG_A0 + 0.45, MAG_A0 + 0.9,
                            mag_outline(0.0, 0.012, MAG_DEPTH - 0.006), POLYMER, steps=1)


def mag_button():
    _, y, z = MAG_BUTTON
    pad = bw.lathe([(0.0, 0.0), (0.0052, 0.0), (0.0052, 0.0016), (0.0044, 0.0024), (0.0, 0.0024)], STEEL, axis="x",
                   origin=(LOWER_HALF - 0.0004, y, z), segments=32)
    ring = bw.cylinder(0.0068, 0.0012, ALLOY, axis="x", center=(LOWER_HALF + 0.0004, y, z), segments=32)
    ring = ring.cut(bw.cylinder(0.0056, 0.004, ALLOY, axis="x", center=(LOWER_HALF + 0.0004, y, z), segments=32))
    return pad.join(ring)


def build(model):
    finishes()
    gun = model.root
    model.mesh("UpperReceiver", gun, upper(), [ALLOY, STEEL], bevel=0.0005)
    model.mesh("RearSight", gun, rear_sight(), [ALLOY], bevel=0.0003)
    model.mesh("LowerReceiver", gun, lower(), [ALLOY, STEEL], bevel=0.0005)
    model.mesh("TriggerGuard", gun, trigger_guard(), [ALLOY], bevel=0.0006)
    model.mesh("Grip", gun, grip(), [POLYMER], bevel=0.0008)
    model.mesh("Barrel", gun, barrel(), [STEEL], bevel=0.0004)
    model.mesh("FlashHider", gun, flash_hider(), [STEEL], bevel=0.0003)
    # The handguard slot: one item shown at a time (Gun_AR.json's Handguard folder). The short
    # one comes with the triangular front sight base; the long one reaches past where that
    # stands, over a low gas block, with a folding front sight on its rail.
    slot = model.node("Handguard", gun)
    short = model.node("Short", slot)
    model.mesh("RibbedHandguard", short, handguard(), [POLYMER, ALLOY, STEEL], bevel=0.0006)
    model.mesh("FrontSight", short, front_sight_base(), [STEEL], bevel=0.0003)
    long = model.node("Long", slot)
    model.mesh("FreeFloatHandguard", long, free_float_handguard(), [ALLOY], bevel=0.0005, harden_normals=False)
    model.mesh("GasBlock", long, gas_block(), [STEEL], bevel=0.0003)
    model.mesh("FoldingFrontSight", long, folding_front_sight(), [ALLOY], bevel=0.0003)
    model.mesh("BufferTube", gun, buffer_tube(), [ALLOY, STEEL], bevel=0.0004)

    slide = model.node("Stock", gun, position=STOCK)
    model.mesh("StockBody", slide, stock(), [POLYMER, RUBBER], bevel=0.0008)

    cover = model.node("DustCover", gun, position=DUST_HINGE, rotation=DUST_OPEN)
    model.mesh("Cover", cover, dust_cover(), [STEEL], bevel=0.0002)

    pivot = model.node("TriggerPivot", gun, position=TRIGGER_PIVOT, rotation=TRIGGER_REST)
    model.mesh("Trigger", pivot, blade(), [STEEL], bevel=0.0005)

    sel = model.node("Selector", gun, position=SELECTOR)
    model.mesh("Lever", sel, selector_lever(), [STEEL], bevel=0.0003)

    carrier = model.node("BoltCarrier", gun, position=CARRIER)
    handle = model.node("BoltHandle", carrier)
    model.mesh("CarrierGroup", handle, carrier_group(), [STEEL], bevel=0.0004)
    charging = model.node("ChargingHandle", carrier, position=CHARGING)
    model.mesh("Tee", charging, charging_handle(), [ALLOY], bevel=0.0004)

    mag, button = rigs.magazine_nodes(model, gun, HOLDER, MAG_BUTTON_PIVOT)
    model.mesh("MagazineBody", mag, magazine_body(), [ALLOY, POLYMER], bevel=0.0004)
    model.mesh("Follower", mag, follower(), [POLYMER], bevel=0.0003)
    model.mesh("Release", button, mag_button(), [STEEL, ALLOY], bevel=0.0002)
