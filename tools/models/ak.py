"""The AK: an AK-pattern rifle in 7.62x39 mm. A stamped parkerised receiver with rivets and
magazine dimples under a ribbed top cover; the bolt carrier with its handle on the right; the
long, stepped selector lever on the right that closes the handle's slot at safe; a tangent
rear sight at the front of the top cover; the gas tube over the barrel under a laminated upper
handguard, a lower handguard with palm swells; a tall front sight post between ears, a slant
muzzle brake and a cleaning rod; a polymer pistol grip; a ribbed steel 30-round magazine
curving forward; a polymer side-folding stock with a lightening cut and a rubber butt pad.

Real figures it keeps (metres): overall length 0.875 with the stock open (0.645 folded),
barrel 0.415 from the breech face, height 0.205 without the magazine (top cover to the grip's
heel), a magazine curving forward 0.1 over its 0.22 drop.

The moving parts keep the mechanism's geometry of data/templates/Gun_AK.json:
  BoltCarrier at the breech face (0, 0, 0.06); the carrier group is its handle, 0.11 of travel
  back; the handle knob sits 0.06 behind the face on the right.
  Selector hub at the receiver's rear (0.0158, -0.004, -0.133): safe with the lever's front up
  over the handle's slot, 11 degrees down (about X) for continuous fire, 22 for single shots.
  TriggerPivot below the blade at (0, -0.088, -0.066), turned (6, 180, 0) at rest: a pull
  turns the blade back about its local X from 6 to 18 degrees.
  MagazineHolder at the magazine's top (0, -0.015, 0.019); the magazine rocks forward 20
  degrees while it leaves, then follows its curve down and forward. The catch paddle behind it
  hangs from a hinge at (0, -0.027, -0.031) in the holder.
  Stock hinge at the receiver's left rear corner (-0.02, -0.012, -0.162): the stock folds
  along the left side by turning 180 degrees about Y.
The lowest point, the rear edge of the magazine's floor plate, is at y = LOW.

The muzzle slot's items, each a node under Muzzle with its mesh: Bare (a knurled thread
protector, 24 mm long), Brake (the slant brake) and Suppressor (a blued can 41 mm across
reaching 0.19 past the muzzle); the template shows one of them at a time.
"""
import math

import bwmodel as bw
from bwmodel import rigs, shapes

CHAMBER = 0.06
MUZZLE = CHAMBER + 0.415
BRAKE_END = MUZZLE + 0.030
BUTT = BRAKE_END - 0.875
REC_REAR, REC_FRONT = -0.160, 0.084
REC_HALF = 0.0152
REC_TOP, REC_BOTTOM = 0.012, -0.040
COVER_TOP = 0.029
SIGHT = 0.036            # line of sight above the bore
TRAVEL = 0.11
CARRIER = (0.0, 0.0, CHAMBER)
HANDLE_Z = -0.06         # the knob, behind the bolt face (in the carrier)
HANDLE_Y = 0.008
SELECTOR = (REC_HALF + 0.0006, -0.004, -0.133)
SELECTOR_STEPS = (0.0, 11.0, 22.0)
TRIGGER_PIVOT = (0.0, -0.088, -0.066)
TRIGGER_REST = (6.0, 180.0, 0.0)
HOLDER = (0.0, -0.015, 0.019)
MAG_R = 0.36
MAG_A0 = 185.0           # the top's tangent leans 5 degrees forward
MAG_DEPTH, MAG_WIDTH = 0.064, 0.0265
MAG_PLATE = 0.005
CATCH = (0.0, -0.027, -0.031)   # in the holder
STOCK_HINGE = (-0.020, -0.012, REC_REAR - 0.002)
LOW = -0.240

STEEL, BLUED, WOOD, POLYMER, RUBBER = "AK_Steel", "AK_Blued", "AK_Wood", "AK_Polymer", "AK_Rubber"


def finishes():
    bw.define_finish(STEEL, "Parkerized", tile=(0.12, 0.12), normal_strength=0.7)
    bw.define_finish(BLUED, "Blued", tile=(0.1, 0.1), normal_strength=0.4)
    bw.define_finish(WOOD, "Laminate", tile=(0.3, 0.12))
    bw.define_finish(POLYMER, "StippledPolymer", tile=(0.08, 0.08))
    bw.define_finish(RUBBER, "Rubber", tile=(0.06, 0.06))


def _holder(p):
    return (p[0], HOLDER[1] + p[1], HOLDER[2] + p[2])


# ---- barrel, gas system, sights and brake ----

def barrel():
    profile = [(0.0125, CHAMBER), (0.0125, REC_FRONT + 0.002), (0.0098, REC_FRONT + 0.012), (0.0092, 0.20),
               (0.0086, 0.36), (0.0082, MUZZLE - 0.0008), (0.0076, MUZZLE)]
    solid = bw.lathe(profile, STEEL, axis="z", origin=(0.0, 0.0, 0.0), segments=64)
    return solid.cut(bw.cylinder(0.0040, 0.06, STEEL, axis="z", center=(0.0, 0.0, MUZZLE), segments=32),
                     bw.cylinder(0.0062, 0.04, STEEL, axis="z", center=(0.0, 0.0, CHAMBER), segments=32))


GAS_Y = 0.021
GAS_BLOCK = 0.330


def gas_tube():
    tube = bw.lathe([(0.0095, REC_FRONT - 0.03), (0.0095, GAS_BLOCK - 0.004), (0.0085, GAS_BLOCK)], STEEL,
                    axis="z", origin=(0.0, GAS_Y, 0.0), segments=64)
    # The gas block: a collar on the barrel with a stem up to the tube, and its front cap.
    collar = bw.lathe([(0.0118, GAS_BLOCK - 0.004), (0.0118, GAS_BLOCK + 0.028)], STEEL, axis="z",
                      origin=(0.0, 0.0, 0.0), segments=64)
    stem = bw.box((0.016, GAS_Y, 0.026), STEEL, center=(0.0, GAS_Y / 2, GAS_BLOCK + 0.013))
    cap = bw.lathe([(0.0105, GAS_BLOCK - 0.002), (0.0105, GAS_BLOCK + 0.026), (0.0085, GAS_BLOCK + 0.030),
                    (0.0, GAS_BLOCK + 0.030)], STEEL, axis="z", origin=(0.0, GAS_Y, 0.0), segments=64)
    solid = tube.fuse(collar, stem, cap)
    return solid.cut(bw.cylinder(0.0086, 0.04, STEEL, axis="z", center=(0.0, 0.0, GAS_BLOCK + 0.013), segments=48))


def rear_sight():
    # The block on the barrel's rear and the tangent leaf lying forward on it, its notch at SIGHT.
    z0, z1 = REC_FRONT - 0.052, REC_FRONT + 0.004
    block = bw.prism([(z0, REC_TOP - 0.004), (z1, REC_TOP - 0.004), (z1, 0.026), (z1 - 0.012, 0.029),
                      (z0 + 0.004, 0.030), (z0, 0.027)], STEEL, plane="zy", depth=0.026)
    leaf = bw.prism([(z0 + 0.004, SIGHT - 0.0045), (z1 - 0.004, 0.0305), (z1 - 0.004, 0.0335), (z0 + 0.004, SIGHT)],
                    STEEL, plane="zy", depth=0.018)
    leaf = leaf.cut(bw.box((0.0026, 0.004, 0.01), STEEL, center=(0.0, SIGHT, z0 + 0.004)))
    slider = bw.box((0.022, 0.006, 0.008), STEEL, center=(0.0, 0.033, z0 + 0.028))
    springs = [bw.box((0.003, 0.004, 0.03), STEEL, center=(side * 0.0115, 0.029, z0 + 0.025)) for side in (-1, 1)]
    return block.fuse(leaf, slider, *springs)


def front_sight():
    z0, z1 = 0.428, 0.456
    collar = bw.lathe([(0.0118, z0), (0.0118, z1)], STEEL, axis="z", origin=(0.0, 0.0, 0.0), segments=64)
    tower = bw.prism([(z0 + 0.002, 0.004), (z1 - 0.002, 0.004), (z1 - 0.004, 0.022), (z0 + 0.012, 0.024),
                      (z0 + 0.006, 0.016)], STEEL, plane="zy", depth=0.016)
    ears = [bw.prism([(z0 + 0.010, 0.018), (z1 - 0.004, 0.018), (z1 - 0.006, SIGHT + 0.007), (z0 + 0.014, SIGHT + 0.007)],
                     STEEL, plane="zy", depth=0.0025, offset=side * 0.0085) for side in (-1, 1)]
    post = bw.cylinder(0.0016, SIGHT - 0.018, STEEL, axis="y", center=(0.0, (SIGHT + 0.018) / 2, z0 + 0.019),
                       segments=24)
    lug = bw.box((0.008, 0.012, 0.018), STEEL, center=(0.0, -0.015, z0 + 0.013))  # bayonet lug
    solid = collar.fuse(tower, post, lug, *ears)
    return solid.cut(bw.cylinder(0.0084, 0.04, STEEL, axis="z", center=(0.0, 0.0, (z0 + z1) / 2), segments=64))


def muzzle_brake():
    body = bw.lathe([(0.0098, MUZZLE - 0.012), (0.0112, MUZZLE - 0.008), (0.0112, BRAKE_END)], STEEL, axis="z",
                    origin=(0.0, 0.0, 0.0), segments=64)
    body = body.cut(bw.cylinder(0.0084, 0.014, STEEL, axis="z", center=(0.0, 0.0, MUZZLE - 0.007), segments=48),
                    bw.cylinder(0.0055, 0.05, STEEL, axis="z", center=(0.0, 0.0, BRAKE_END), segments=32))
    # The slant: the front face cut back along its bottom, and the window on its left.
    slant = bw.prism([(BRAKE_END - 0.010, -0.02), (BRAKE_END + 0.01, -0.02), (BRAKE_END + 0.01, 0.02),
                      (BRAKE_END, 0.02)], STEEL, plane="zy", depth=0.04)
    window = bw.box((0.012, 0.01, 0.012), STEEL, center=(-0.0105, 0.004, BRAKE_END - 0.012))
    return body.cut(slant, window)


THREAD_END = MUZZLE + 0.012     # the bare muzzle's thread protector
CAN_REAR, CAN_END = MUZZLE - 0.008, 0.660
CAN_R = 0.0205


def thread_protector():
    """The bare muzzle: a short knurled sleeve over the barrel's threads, its front chamfered
    round the bore."""
    r = 0.0098
    body = bw.lathe([(0.0090, MUZZLE - 0.010), (r, MUZZLE - 0.008), (r, THREAD_END - 0.0015),
                     (r - 0.0014, THREAD_END), (0.0, THREAD_END)], STEEL, axis="z", origin=(0.0, 0.0, 0.0), segments=64)
    body = body.cut(bw.cylinder(0.0084, 0.016, STEEL, axis="z", center=(0.0, 0.0, MUZZLE - 0.008), segments=48),
                    bw.cylinder(0.0050, 0.05, STEEL, axis="z", center=(0.0, 0.0, THREAD_END), segments=32))
    # The flutes take the sleeve's round layout: the bevel's corner faces between a round and a
    # flat layout would pick either one, differently from run to run.
    round_uv = bw.uv_cylinder((0.0, 0.0, 0.0), "z")
    flutes = [bw.box((0.0018, 0.0025, 0.013), STEEL, center=(0.0, r, MUZZLE + 0.002), uv=round_uv)
              .rotated(360.0 * i / 18, "Z") for i in range(18)]
    return body.cut(*flutes)


def suppressor():
    """A sound suppressor: a steel can 40 mm across over the muzzle, clamped on by a collar with
    wrench flats, its front cap stepped down round the exit hole."""
    collar_end = CAN_REAR + 0.026
    can = bw.lathe([(0.0092, CAN_REAR), (0.0150, CAN_REAR), (0.0160, CAN_REAR + 0.002), (0.0160, collar_end - 0.004),
                    (CAN_R - 0.002, collar_end - 0.002), (CAN_R, collar_end), (CAN_R, CAN_END - 0.012),
                    (CAN_R - 0.0025, CAN_END - 0.006), (0.0150, CAN_END - 0.004), (0.0120, CAN_END),
                    (0.0, CAN_END)], BLUED, axis="z", origin=(0.0, 0.0, 0.0), segments=72)
    can = can.cut(bw.cylinder(0.0084, 0.03, BLUED, axis="z", center=(0.0, 0.0, CAN_REAR), segments=48),
                  bw.cylinder(0.0050, 0.03, BLUED, axis="z", center=(0.0, 0.0, CAN_END), segments=32))
    # Two wrench flats on the collar, and the seam where the tube meets its front cap.
    flats = [bw.box((0.01, 0.04, 0.014), BLUED, center=(side * 0.0195, 0.0, CAN_REAR + 0.011),
                    uv=bw.uv_cylinder((0.0, 0.0, 0.0), "z")) for side in (-1, 1)]
    seam = bw.lathe([(CAN_R + 0.001, CAN_END - 0.0305), (CAN_R - 0.0006, CAN_END - 0.030),
                     (CAN_R + 0.001, CAN_END - 0.0295)], BLUED, axis="z", origin=(0.0, 0.0, 0.0), segments=72)
    return can.cut(seam, *flats)


def cleaning_rod():
    return bw.lathe([(0.0, 0.262), (0.0026, 0.264), (0.0026, 0.452), (0.0034, 0.454), (0.0034, 0.466),
                     (0.0, 0.468)], STEEL, axis="z", origin=(0.0, -0.0168, 0.0), segments=24)


# ---- receiver and top cover ----

def receiver():
    # Side walls and floor of the stamped U, closed by the trunnions at both ends.
    outline = [(REC_REAR, REC_TOP), (REC_FRONT, REC_TOP), (REC_FRONT, -0.012), (REC_FRONT - 0.010, REC_BOTTOM),
               (REC_REAR + 0.004, REC_BOTTOM), (REC_REAR, REC_BOTTOM + 0.004)]
    body = bw.prism(outline, STEEL, plane="zy", depth=2 * REC_HALF)
    hollow = bw.box((2 * REC_HALF - 0.0026, REC_TOP - REC_BOTTOM, REC_FRONT - REC_REAR - 0.05), STEEL,
                    center=(0.0, (REC_TOP + REC_BOTTOM) / 2 + 0.0015, (REC_FRONT - 0.035 + REC_REAR + 0.015) / 2))
    bore = bw.cylinder(0.0105, 0.05, STEEL, axis="z", center=(0.0, 0.0, CHAMBER - 0.01), segments=48)
    port = bw.box((0.012, 0.021, 0.066), STEEL, center=(REC_HALF, 0.0015, CHAMBER - 0.040))
    slot = bw.box((0.012, 0.0075, 0.125), STEEL, center=(REC_HALF, HANDLE_Y, CHAMBER + HANDLE_Z - 0.058))
    well = shapes.sweep_side([mag_station(MAG_A0, 0.0005, 0.04), mag_station(MAG_A0 + 5.0, 0.0005)], STEEL)
    body = body.cut(hollow, bore, port, slot, well)
    # Dimples that guide the magazine, rivets of the trunnions, the selector's hub boss.
    dimples = [bw.cylinder(0.004, 0.0016, STEEL, axis="x", center=(side * (REC_HALF + 0.0002), -0.024, 0.004), segments=24)
               for side in (-1, 1)]
    body = body.cut(*dimples)
    rivets = [bw.lathe([(0.0019, 0.0), (0.0017, 0.0006), (0.0, 0.0009)], STEEL, axis="x",
                       origin=(REC_HALF - 0.0001, y, z), segments=16)
              for y, z in ((-0.026, 0.074), (-0.016, 0.064), (-0.026, 0.054), (-0.030, -0.146), (-0.020, -0.152))]
    rivets += [r.mirrored_x() for r in rivets]
    hinge = bw.box((0.010, 0.036, 0.012), STEEL, center=(STOCK_HINGE[0] + 0.003, STOCK_HINGE[1] - 0.005, REC_REAR + 0.004))
    return body.fuse(hinge, *rivets)


def cover_section(y_rim, half, top, points=32):
    """Across the top cover: an arch from the rims on the receiver's walls up to its crown."""
    pts = []
    for i in range(points + 1):
        a = math.pi * i / points
        x = half * math.cos(a)
        y = y_rim + (top - y_rim) * math.sin(a) ** 0.8
        pts.append((x, y))
    pts += [(-half + 0.0007, y_rim - 0.001), (half - 0.0007, y_rim - 0.001)]
    return pts


def top_cover():
    z0, z1 = REC_REAR - 0.004, REC_FRONT - 0.052
    outer = bw.prism(cover_section(REC_TOP - 0.002, REC_HALF + 0.0006, COVER_TOP), STEEL, plane="xy",
                     depth=z1 - z0, offset=(z0 + z1) / 2)
    inner = bw.prism(cover_section(REC_TOP - 0.004, REC_HALF - 0.0006, COVER_TOP - 0.0012), STEEL, plane="xy",
                     depth=z1 - z0 - 0.006, offset=(z0 + z1) / 2 + 0.003)
    cover = outer.cut(inner)
    # Stamped ribs across the cover, the latch button out of its rear.
    ribs = [bw.prism(cover_section(REC_TOP - 0.0015, REC_HALF + 0.0011, COVER_TOP + 0.0007), STEEL, plane="xy",
                     depth=0.004, offset=z) for z in (-0.118, -0.088, -0.058, -0.028)]
    latch = bw.cylinder(0.0032, 0.01, STEEL, axis="z", center=(0.0, 0.020, z0 - 0.003), segments=24)
    return cover.fuse(latch, *ribs)


# ---- furniture ----

def upper_handguard():
    z0, z1 = REC_FRONT + 0.004, GAS_BLOCK - 0.012
    sections = [bw.section_xy(bw.superellipse(hw, hw * 0.8, GAS_Y - 0.0095, GAS_Y + 0.0145, 2.6, 48), z)
                for z, hw in ((z0, 0.0145), (z0 + 0.01, 0.0150), (z1 - 0.01, 0.0150), (z1, 0.0140))]
    wood = bw.loft(sections, WOOD)
    wood = wood.cut(bw.cylinder(0.0098, z1 - z0 + 0.02, WOOD, axis="z", center=(0.0, GAS_Y, (z0 + z1) / 2), segments=48))
    vents = shapes.grooves(3, (0.0, GAS_Y + 0.008, z0 + 0.06), (0.0, 0.0, 0.05), (0.04, 0.006, 0.02), WOOD)
    wood = wood.cut(*vents)
    band = bw.lathe([(0.0, z0 - 0.004), (0.0140, z0 - 0.004), (0.0150, z0), (0.0150, z0 + 0.006), (0.0, z0 + 0.006)],
                    STEEL, axis="z", origin=(0.0, GAS_Y + 0.002, 0.0), segments=48)
    band = band.cut(bw.cylinder(0.0097, 0.03, STEEL, axis="z", center=(0.0, GAS_Y, z0), segments=48))
    return wood.join(band)


def lower_handguard():
    z0, z1 = REC_FRONT + 0.001, 0.262
    sections = []
    for t, hw, bottom in ((0.0, 0.0185, -0.027), (0.15, 0.0205, -0.031), (0.45, 0.0215, -0.034),
                          (0.75, 0.0200, -0.031), (0.92, 0.0188, -0.027), (1.0, 0.0175, -0.024)):
        z = z0 + (z1 - z0) * t
        sections.append(bw.section_xy(bw.superellipse(hw, hw * 0.92, bottom, 0.013, 2.8, 48), z))
    wood = bw.loft(sections, WOOD)
    wood = wood.cut(bw.cylinder(0.0135, z1 - z0 + 0.02, WOOD, axis="z", center=(0.0, 0.002, (z0 + z1) / 2), segments=48),
                    bw.box((0.06, 0.03, z1 - z0 + 0.02), WOOD, center=(0.0, 0.0255, (z0 + z1) / 2)))
    retainer = bw.lathe([(0.0, z1 - 0.002), (0.0170, z1 - 0.002), (0.0180, z1), (0.0180, z1 + 0.008), (0.0, z1 + 0.009)],
                        STEEL, axis="z", origin=(0.0, -0.004, 0.0), segments=48)
    retainer = retainer.cut(bw.cylinder(0.0092, 0.03, STEEL, axis="z", center=(0.0, 0.0, z1 + 0.004), segments=48))
    return wood.join(retainer)


def grip():
    stations = [(0.0, 0.018, 0.020, 0.0125), (0.15, 0.0175, 0.0215, 0.0135), (0.40, 0.0170, 0.023, 0.0145),
                (0.70, 0.0175, 0.0235, 0.0150), (0.93, 0.0185, 0.0235, 0.0150), (1.0, 0.0180, 0.0225, 0.0146)]
    body = bw.raked_grip((-0.118, REC_BOTTOM + 0.004), 0.092, 17.0, stations, POLYMER)
    ribs = shapes.grooves(5, (0.0, -0.060, -0.111), (0.0, -0.011, -0.0034), (0.04, 0.0014, 0.005), POLYMER)
    return body.cut(*ribs)


def trigger_guard():
    def outline(o):
        pts = [(-0.016 - o * 0.3, REC_BOTTOM + 0.001)]
        pts += bw.arc((-0.030, -0.058), 0.018 - o, 0.0, -90.0, 8)
        pts += [(-0.096 + o * 0.5, -0.076 + o), (-0.104 + o * 0.5, REC_BOTTOM + 0.001)]
        return pts
    outer = bw.prism(outline(0.0), STEEL, plane="zy", depth=0.010)
    inner = bw.prism(outline(0.003)[:-1] + [(-0.101, REC_BOTTOM + 0.01), (-0.02, REC_BOTTOM + 0.01)], STEEL,
                     plane="zy", depth=0.02)
    return outer.cut(inner)


def stock():
    # A slim polymer side-folder: the comb runs back from the hinge, the toe drops to the butt;
    # the middle is cut out, leaving a top strut and a bottom strut.
    z_front, z_pad = REC_REAR - 0.001, BUTT + 0.016
    outline = [(z_front, 0.006), (-0.240, 0.004), (z_pad, 0.001), (z_pad, -0.128), (-0.300, -0.112),
               (-0.225, -0.082), (z_front, -0.040)]
    half = 0.0145
    body = bw.prism(outline, POLYMER, plane="zy", depth=2 * half)
    # Widen the butt end a little: a second, wider slab over its rear third.
    butt = bw.prism([(-0.300, 0.003), (z_pad, 0.001), (z_pad, -0.128), (-0.300, -0.112)], POLYMER, plane="zy",
                    depth=0.037)
    body = body.fuse(butt)
    hole = bw.prism([(-0.186, -0.010), (-0.300, -0.014), (-0.318, -0.020), (-0.318, -0.085), (-0.300, -0.095),
                     (-0.222, -0.064), (-0.186, -0.040)], POLYMER, plane="zy", depth=0.06)
    body = body.cut(hole)
    knuckle = bw.cylinder(0.0055, 0.036, STEEL, axis="y", center=(STOCK_HINGE[0], STOCK_HINGE[1] - 0.005, STOCK_HINGE[2]),
                          segments=32)
    pad = bw.prism([(z_pad + 0.0005, 0.002), (BUTT, 0.003), (BUTT, -0.130), (z_pad + 0.0005, -0.129)], RUBBER,
                   plane="zy", depth=0.036)
    pad = pad.cut(*shapes.grooves(10, (0.0, -0.006, BUTT), (0.0, -0.0115, 0.0), (0.05, 0.0016, 0.004), RUBBER))
    return body.join(pad, knuckle)


# ---- the moving parts ----

def carrier_group():
    # The bolt's head (its face at the carrier's origin), the carrier over it, the piston rod
    # forward into the gas tube and the handle out of the right side.
    f = CARRIER[2]
    bolt = bw.lathe([(0.0, f - 0.0008), (0.0086, f - 0.0008), (0.0088, f - 0.002), (0.0088, f - 0.075),
                     (0.0, f - 0.075)], BLUED, axis="z", origin=(0.0, 0.0, 0.0), segments=48)
    bolt = bolt.cut(bw.cylinder(0.0058, 0.002, BLUED, axis="z", center=(0.0, 0.0, f), segments=32))
    claw = bw.box((0.003, 0.005, 0.016), BLUED, center=(0.0080, 0.0, f - 0.008))
    body = bw.box((0.021, 0.016, 0.100), BLUED, center=(0.0, 0.0125, f - 0.060))
    body = body.cut(bw.box((0.03, 0.008, 0.05), BLUED, center=(0.0, 0.0035, f - 0.030)))
    piston = bw.cylinder(0.0058, 0.240, BLUED, axis="z", center=(0.0, GAS_Y, f + 0.110), segments=32)
    head = bw.cylinder(0.0076, 0.012, BLUED, axis="z", center=(0.0, GAS_Y, f + 0.225), segments=32)
    zh = f + HANDLE_Z
    stem = bw.box((0.018, 0.0058, 0.009), BLUED, center=(0.017, HANDLE_Y, zh))
    knob = bw.prism([(zh - 0.007, HANDLE_Y - 0.004), (zh + 0.007, HANDLE_Y - 0.004), (zh + 0.006, HANDLE_Y + 0.008),
                     (zh - 0.004, HANDLE_Y + 0.009)], BLUED, plane="zy", depth=0.011, offset=0.030)
    return bolt.fuse(claw).join(body.fuse(piston, head, stem, knob))


def selector_lever():
    x, y, z = SELECTOR
    # In the carrier's blued finish, darker than the receiver, so that it stands out on it.
    # The long plate over the slot, its front end stepped down into a finger tab.
    plate = bw.prism([(z - 0.004, y - 0.006), (z + 0.004, y - 0.006), (z + 0.020, y + 0.006), (z + 0.090, y + 0.0075),
                      (z + 0.093, y + 0.016), (z + 0.089, y + 0.0185), (z + 0.020, y + 0.0175), (z - 0.006, y + 0.006)],
                     BLUED, plane="zy", depth=0.0018, offset=x + 0.0011)
    tab = bw.prism([(z + 0.076, y + 0.0075), (z + 0.093, y + 0.008), (z + 0.095, y - 0.002), (z + 0.084, y - 0.004)],
                   BLUED, plane="zy", depth=0.0022, offset=x + 0.0018)
    hub = bw.cylinder(0.0055, 0.0024, BLUED, axis="x", center=(x + 0.0012, y, z), segments=32)
    return plate.fuse(tab, hub)


def blade():
    front, back = [], []
    top, tip = REC_BOTTOM + 0.006, -0.067
    for i in range(11):
        t = i / 10
        y = top + (tip - top) * t
        z = -0.062 - 0.004 * math.sin(math.pi * t * 0.9) + 0.004 * t ** 3
        half = 0.0025 - 0.0008 * t
        front.append((z + half, y))
        back.append((z - half, y))
    r = (front[-1][0] - back[-1][0]) / 2
    cap = bw.arc(((front[-1][0] + back[-1][0]) / 2, tip), r, 0.0, -180.0, 6)[1:-1]
    return bw.prism(front + cap + list(reversed(back)), BLUED, plane="zy", depth=0.0065)


MAG_TOP = (HOLDER[2], HOLDER[1])


def mag_end_angle():
    """The arc's end, so that the floor plate's rear bottom edge rests at LOW."""
    return shapes.arc_end_angle(MAG_TOP, MAG_R, MAG_A0, MAG_DEPTH / 2 + 0.002, MAG_PLATE, LOW)


def mag_outline(extra=0.0, width=MAG_WIDTH, depth=MAG_DEPTH):
    return shapes.corner_rect(width + 2 * extra, depth + 2 * extra, 0.010, 0.004)


def mag_station(a, extra=0.0, lift=0.0, width=MAG_WIDTH, depth=MAG_DEPTH):
    """A section of the magazine square to its curve at angle a, grown by `extra` all round
    and lifted by `lift`."""
    (z, y), tangent = shapes.arc_point(MAG_TOP, MAG_R, MAG_A0, a)
    return shapes.station((z, y + lift), tangent, mag_outline(extra, width, depth))


def magazine_body():
    end = mag_end_angle() - MAG_A0
    body = shapes.arc_sweep(MAG_TOP, MAG_R, MAG_A0, MAG_A0, MAG_A0 + end, mag_outline(), STEEL)
    # Ribs pressed along both sides, following the curve.
    ribs = [shapes.arc_sweep(MAG_TOP, MAG_R, MAG_A0, MAG_A0 + 2.0, MAG_A0 + end - 4.0,
                             [(side * MAG_WIDTH / 2 + x, d0 + d) for x, d in bw.rounded_rect(0.002, 0.008, 0.0008, 2)],
                             STEEL)
            for side in (-1, 1) for d0 in (-0.018, 0.004)]
    body = body.fuse(*ribs)
    hollow = shapes.sweep_side([mag_station(MAG_A0, -0.0012, 0.01), mag_station(MAG_A0 + 4.0, -0.0012)], STEEL)
    lips = bw.box((0.013, 0.01, 0.05), STEEL, center=(0.0, HOLDER[1] + 0.004, HOLDER[2] - 0.004))
    body = body.cut(hollow, lips)
    lug = bw.box((0.012, 0.006, 0.006), STEEL, center=(0.0, HOLDER[1] - 0.002, HOLDER[2] + MAG_DEPTH / 2 + 0.002))
    catch = bw.box((0.014, 0.005, 0.004), STEEL, center=(0.0, HOLDER[1] - 0.010, HOLDER[2] - MAG_DEPTH / 2 - 0.0015))
    # The floor plate, square to the curve at the bottom and a little larger than the body.
    plate = shapes.arc_cap(MAG_TOP, MAG_R, MAG_A0, MAG_A0 + end,
                           shapes.corner_rect(MAG_WIDTH + 0.003, MAG_DEPTH + 0.004, 0.010, 0.005), MAG_PLATE, STEEL)
    return body.fuse(lug, catch, plate)


def follower():
    sections = [mag_station(MAG_A0 + a, width=0.013, depth=MAG_DEPTH - 0.006) for a in (1.2, 2.4)]
    return shapes.sweep_side(sections, POLYMER)


def mag_catch():
    x0, y, z = _holder(CATCH)
    paddle = bw.prism([(z - 0.003, y + 0.002), (z + 0.003, y + 0.002), (z + 0.004, y - 0.016), (z + 0.001, y - 0.022),
                       (z - 0.004, y - 0.022), (z - 0.003, y - 0.014)], STEEL, plane="zy", depth=0.012)
    pin = bw.cylinder(0.0022, 0.016, STEEL, axis="x", center=(0.0, y, z), segments=24)
    return paddle.fuse(pin)


def build(model):
    finishes()
    gun = model.root
    model.mesh("Receiver", gun, receiver(), [STEEL], bevel=0.0005)
    model.mesh("TopCover", gun, top_cover(), [STEEL], bevel=0.0004)
    model.mesh("Barrel", gun, barrel(), [STEEL], bevel=0.0004)
    model.mesh("GasTube", gun, gas_tube(), [STEEL], bevel=0.0004)
    model.mesh("RearSight", gun, rear_sight(), [STEEL], bevel=0.0003)
    model.mesh("FrontSight", gun, front_sight(), [STEEL], bevel=0.0003)
    # The muzzle slot: one item shown at a time (Gun_AK.json's Muzzle folder).
    muzzle = model.node("Muzzle", gun)
    model.mesh("ThreadProtector", model.node("Bare", muzzle), thread_protector(), [STEEL], bevel=0.0003)
    model.mesh("MuzzleBrake", model.node("Brake", muzzle), muzzle_brake(), [STEEL], bevel=0.0003)
    model.mesh("Can", model.node("Suppressor", muzzle), suppressor(), [BLUED], bevel=0.0004)
    model.mesh("CleaningRod", gun, cleaning_rod(), [STEEL], bevel=0.0)
    model.mesh("UpperHandguard", gun, upper_handguard(), [WOOD, STEEL], bevel=0.0008)
    model.mesh("LowerHandguard", gun, lower_handguard(), [WOOD, STEEL], bevel=0.0008)
    model.mesh("Grip", gun, grip(), [POLYMER], bevel=0.0008)
    model.mesh("TriggerGuard", gun, trigger_guard(), [STEEL], bevel=0.0006)

    hinge = model.node("Stock", gun, position=STOCK_HINGE)
    model.mesh("StockBody", hinge, stock(), [POLYMER, RUBBER, STEEL], bevel=0.0008)

    pivot = model.node("TriggerPivot", gun, position=TRIGGER_PIVOT, rotation=TRIGGER_REST)
    model.mesh("Trigger", pivot, blade(), [BLUED], bevel=0.0005)

    sel = model.node("Selector", gun, position=SELECTOR)
    model.mesh("Lever", sel, selector_lever(), [BLUED], bevel=0.0003)

    carrier = model.node("BoltCarrier", gun, position=CARRIER)
    handle = model.node("BoltHandle", carrier)
    model.mesh("CarrierGroup", handle, carrier_group(), [BLUED], bevel=0.0004)

    mag, button = rigs.magazine_nodes(model, gun, HOLDER, _holder(CATCH))
    model.mesh("MagazineBody", mag, magazine_body(), [STEEL], bevel=0.0005)
    model.mesh("Follower", mag, follower(), [POLYMER], bevel=0.0003)
    model.mesh("Release", button, mag_catch(), [STEEL], bevel=0.0003)
