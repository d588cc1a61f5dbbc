"""SR: a bolt-action precision rifle in 7.62x51 mm. A heavy fluted barrel with a muzzle brake,
a round steel action with a Picatinny rail, a turning bolt with its handle and ball knob on
the right, a five-round detachable box magazine, a dark-earth composite stock with a near-
vertical grip, an adjustable cheek riser and a rubber butt pad, a 36 cm scope on two rings, and
a folding bipod under the fore-end, standing on its legs.

Real figures it keeps (metres): overall length 1.16 (butt pad to brake), barrel 0.62 from the
bolt face, height without the scope 0.19, bore 45 mm above the model's origin, scope axis 95 mm.

The moving parts keep the mechanism's geometry of data/templates/Gun_SR.json:
  BoltCarrier at the bolt face (0, 0.045, -0.045), travelling 0.1 back. BoltHandle at the
  carrier's origin, on the bore, turned 10 degrees about its local z (the handle down and
  locked); turned to 95 the handle stands up. The arm leaves the bolt at z -0.207.
  TriggerPivot below the blade at (0, -0.068, -0.176), turned (4, 180, 0) at rest: a pull turns
  the blade back about its local X from 4 to 16 degrees.
  MagazineHolder at (0, 0.02, -0.094): the magazine's top; it drops straight down. The paddle
  release in front of the trigger guard is hinged at its top, (0, -0.046, -0.049) in the holder.
  CheekRiser seated at (0, 0.02, -0.44), rising 0.025. The bipod legs hinge at
  (+-0.018, -0.012, 0.255), splayed 8 degrees; each folds forward about its local X.
The lowest points, the bipod's feet and the butt's toe, are both at y = -0.112.

The sight slot's items, each a node under Sight: Scope and Iron (a folding pair: an aperture
sight at the rail's rear, a post sight on a band near the muzzle). The scope's own Mount slot
under Scope/Mount: Low (its rings on the rail, the scope's axis at 95 mm) and High (taller
rings, the scope 10 mm higher); each mount carries the scope it holds.
"""
import math

import bwmodel as bw

B = 0.045              # bore height
CHAMBER = -0.045       # the bolt face at rest: the barrel's breech
BARREL_END = 0.575
BRAKE_END = 0.632
BUTT = -0.53           # back of the butt pad
LOW = -0.112           # bipod feet and butt toe
REC_REAR, REC_FRONT = -0.228, -0.03
REC_R = 0.0172
TRAVEL = 0.1
HANDLE_Z = -0.207      # the handle's arm along the bolt
HANDLE_DOWN = -35.0    # the arm's angle below the right-hand horizontal, locked
HANDLE_LIFT = 85.0     # how far it turns up
HANDLE_REST = 10.0     # the handle node's local z angle, locked
SCOPE_Y = 0.095
HIGH_RISE = 0.010      # how much higher the high rings hold the scope
RAIL_BASE = B + REC_R + 0.0005
CARRIER = (0.0, B, CHAMBER)
HOLDER = (0.0, 0.02, -0.094)
TRIGGER_PIVOT = (0.0, -0.068, -0.176)
TRIGGER_REST = (4.0, 180.0, 0.0)
MAG_RELEASE = (0.0, -0.046, -0.049)   # in the holder
CHEEK = (0.0, 0.02, -0.44)
CHEEK_RISE = 0.025
RISER_HALF = 0.068    # half the riser's length: the bolt pulled back stops short of it
BIPOD_Z = 0.255
BIPOD_HINGE_Y = -0.012
LEG_X = 0.018
LEG_SPLAY = 8.0
STOCK_TOP = B - 0.004  # the stock's top edge beside the action and along the fore-end
FORE_END_TIP = 0.305

BLUED, STEEL, ANODIZED, STOCK, RUBBER, POLYMER, GLASS = (
    "SR_Blued", "SR_Steel", "SR_Anodized", "SR_Stock", "SR_Rubber", "SR_Polymer", "SR_Glass")


# (material, surface, metres per repeat, normal map strength)
FINISHES = [(BLUED, "Blued", (0.12, 0.12), 0.4), (STEEL, "Parkerized", (0.1, 0.1), 0.5),
            (ANODIZED, "Anodized", (0.1, 0.1), 0.4), (STOCK, "Composite", (0.2, 0.2), 1.0),
            (RUBBER, "Rubber", (0.06, 0.06), 1.0), (POLYMER, "StippledPolymer", (0.06, 0.06), 1.0),
            (GLASS, "Blued", (0.05, 0.05), 0.0)]


def finishes():
    for name, surface, tile, strength in FINISHES:
        bw.define_finish(name, surface, tile, strength)


def _sector(r, a0, a1, z0, z1, material=BLUED, segments=12, centre=(0.0, B)):
    """A pie slice about the bore from angle a0 to a1 (degrees from the right-hand horizontal),
    from z0 to z1: the cutter of a slot the bolt handle turns or slides in."""
    outline = [centre] + bw.arc(centre, r, a0, a1, segments)
    return bw.prism(outline, material, plane="xy", depth=z1 - z0, offset=(z0 + z1) / 2)


# ---- barrel ----

def barrel():
    profile = [(0.0150, CHAMBER), (0.0150, -0.006), (0.0143, -0.002), (0.0140, 0.03), (0.0128, 0.10),
               (0.0122, 0.13), (0.0122, 0.48), (0.0113, BARREL_END - 0.001), (0.0108, BARREL_END)]
    solid = bw.lathe(profile, BLUED, axis="z", origin=(0.0, B, 0.0), segments=72)
    flutes = []
    for i in range(6):
        a = math.radians(30.0 + 60.0 * i)
        d = 0.0122 + 0.0028 - 0.0013
        flutes.append(bw.lathe([(0.0, 0.145), (0.0028, 0.148), (0.0028, 0.457), (0.0, 0.46)], BLUED, axis="z",
                               origin=(d * math.cos(a), B + d * math.sin(a), 0.0), segments=20))
    bore = bw.cylinder(0.0039, 0.1, BLUED, axis="z", center=(0.0, B, BARREL_END), segments=32)
    chamber = bw.cylinder(0.0062, 0.06, BLUED, axis="z", center=(0.0, B, CHAMBER), segments=32)
    solid = solid.cut(*flutes, bore, chamber)
    brake = bw.lathe([(0.0108, BARREL_END - 0.003), (0.0128, BARREL_END - 0.003), (0.0132, BARREL_END),
                      (0.0132, BRAKE_END - 0.003), (0.0118, BRAKE_END)], BLUED, axis="z", origin=(0.0, B, 0.0),
                     segments=72)
    ports = [bw.box((0.04, 0.0088, 0.0068), BLUED, center=(0.0, B, z)) for z in (0.586, 0.6, 0.614)]
    brake = brake.cut(*ports, bw.cylinder(0.0046, 0.08, BLUED, axis="z", center=(0.0, B, BRAKE_END), segments=32))
    return solid.fuse(brake)


# ---- action ----

def receiver():
    body = bw.lathe([(0.0118, REC_REAR), (0.0163, REC_REAR + 0.0022), (REC_R, REC_REAR + 0.0048),
                     (REC_R, REC_FRONT - 0.003), (REC_R - 0.0014, REC_FRONT)], BLUED, axis="z",
                    origin=(0.0, B, 0.0), segments=72)
    lug = bw.box((0.021, 0.024, 0.0055), BLUED, center=(0.0, B - 0.013, REC_FRONT + 0.0028))
    lug_ring = bw.cylinder(0.0166, 0.0055, BLUED, axis="z", center=(0.0, B, REC_FRONT + 0.0028), segments=72)
    tang = bw.box((0.012, 0.006, 0.026), BLUED, center=(0.0, B - REC_R + 0.001, REC_REAR - 0.008))
    solid = body.fuse(lug, lug_ring, tang)
    cuts = [
        bw.cylinder(0.0100, CHAMBER - REC_REAR + 0.03, BLUED, axis="z", center=(0.0, B, (CHAMBER + REC_REAR - 0.03) / 2),
                    segments=48),                                                          # bolt way
        bw.box((0.02, 0.0215, 0.082), BLUED, center=(0.0128, B + 0.0072, -0.092)),       # ejection port
        bw.box((0.0135, 0.02, 0.084), BLUED, center=(0.0, B - 0.017, -0.094)),           # feed opening
        # The handle's notch: it turns from locked to up here, then slides out at the rear.
        _sector(0.03, HANDLE_DOWN - 19.0, HANDLE_DOWN + HANDLE_LIFT + 19.0, HANDLE_Z - 0.0062, HANDLE_Z + 0.0062),
        _sector(0.03, HANDLE_DOWN + HANDLE_LIFT - 19.0, HANDLE_DOWN + HANDLE_LIFT + 19.0, REC_REAR - 0.02,
                HANDLE_Z),
    ]
    solid = solid.cut(*cuts)
    # The scope base: a Picatinny rail on a saddle that follows the round top.
    saddle = bw.box((0.016, RAIL_BASE - (B + 0.011), REC_FRONT - REC_REAR - 0.01), ANODIZED,
                    center=(0.0, (RAIL_BASE + B + 0.011) / 2, (REC_FRONT + REC_REAR) / 2 + 0.001))
    saddle = saddle.cut(bw.cylinder(REC_R - 0.0002, 0.3, ANODIZED, axis="z", center=(0.0, B, -0.1), segments=72))
    rail = bw.picatinny_rail(REC_REAR + 0.004, REC_FRONT - 0.002, RAIL_BASE, ANODIZED)
    screws = [bw.cylinder(0.0021, 0.002, ANODIZED, axis="y", center=(0.0, bw.rail_top(RAIL_BASE) - 0.0045, z),
                          segments=16) for z in (-0.205, -0.052)]
    return solid.join(saddle.fuse(rail).cut(*screws))


def bottom_metal():
    """The trigger guard and magazine well plate under the stock."""
    y0 = -0.0215
    plate = bw.prism(bw.rounded_rect(0.185, 0.026, 0.006, 4, center=(-0.126, 0.0)), BLUED, plane="zx",
                     depth=0.004, offset=y0 - 0.002)
    plate = plate.cut(bw.box((0.0262, 0.02, 0.0905), BLUED, center=(0.0, y0, HOLDER[2])))
    flare = bw.prism([(-0.1425, y0 - 0.004), (-0.0455, y0 - 0.004), (-0.0435, y0 - 0.008), (-0.1445, y0 - 0.008)],
                     BLUED, plane="zy", depth=0.031)
    flare = flare.cut(bw.box((0.0262, 0.02, 0.0905), BLUED, center=(0.0, y0, HOLDER[2])))

    def loop(o):
        pts = [(-0.147 - o, y0 - 0.003)]
        pts += bw.arc((-0.158, -0.034), 0.011 + o, 0.0, -90.0, 6)
        pts += bw.arc((-0.196, -0.036), 0.010 + o, -90.0, -180.0, 6)
        pts += [(-0.206 - o, y0 - 0.003)]
        return pts
    outer = bw.prism(loop(0.0032) + [(-0.206, y0), (-0.147, y0)], BLUED, plane="zy", depth=0.0105)
    inner = bw.prism(loop(0.0) + [(-0.2062, y0 + 0.01), (-0.1468, y0 + 0.01)], BLUED, plane="zy", depth=0.02)
    guard = outer.cut(inner)
    return plate.fuse(flare, guard)


def blade():
    """A flat, slightly curved trigger shoe with grooves across its face."""
    top, tip = 0.006, -0.031

    def centre_line(t):
        return top + (tip - top) * t, -0.1755 - 0.0035 * math.sin(math.pi * t) + 0.0045 * t * t

    front, back = [], []
    for i in range(11):
        t = i / 10
        y, z = centre_line(t)
        half = 0.0027 - 0.0006 * t
        front.append((z + half, y))
        back.append((z - half, y))
    centre = ((front[-1][0] + back[-1][0]) / 2, tip)
    cap = bw.arc(centre, (front[-1][0] - back[-1][0]) / 2, 0.0, -180.0, 6)[1:-1]
    shoe = bw.prism(front + cap + list(reversed(back)), BLUED, plane="zy", depth=0.0068)
    grooves = []
    for t in (0.4, 0.5, 0.6, 0.7):
        y, z = centre_line(t)
        grooves.append(bw.box((0.01, 0.0007, 0.002), BLUED, center=(0.0, y, z + 0.0027 - 0.0006 * t)))
    return shoe.cut(*grooves)


# ---- the bolt ----

def bolt():
    z_back = CHAMBER - 0.168
    body = bw.lathe([(0.0, CHAMBER - 0.0008), (0.0088, CHAMBER - 0.0008), (0.0095, CHAMBER - 0.002),
                     (0.0095, z_back), (0.0, z_back)], STEEL, axis="z", origin=(0.0, B, 0.0), segments=48)
    recess = bw.cylinder(0.0062, 0.003, STEEL, axis="z", center=(0.0, B, CHAMBER), segments=32)
    flutes = [bw.cylinder(0.0018, 0.1, STEEL, axis="z",
                          center=(0.0097 * math.cos(math.radians(a)), B + 0.0097 * math.sin(math.radians(a)), -0.12),
                          segments=16) for a in (60.0, 180.0, 300.0)]
    body = body.cut(recess, *flutes)
    extractor = bw.box((0.0026, 0.0036, 0.016), STEEL, center=(0.0086, B, CHAMBER - 0.009))
    shroud = bw.lathe([(0.0, z_back + 0.001), (0.0104, z_back + 0.001), (0.0106, z_back - 0.006),
                       (0.0098, z_back - 0.030), (0.0062, z_back - 0.034), (0.0046, z_back - 0.034),
                       (0.0046, z_back - 0.042), (0.0036, z_back - 0.044), (0.0, z_back - 0.044)], BLUED, axis="z",
                      origin=(0.0, B, 0.0), segments=48)
    return body.fuse(extractor).join(shroud)


def handle_arm():
    """The arm and its ball knob, built along +x and turned down to the locked angle."""
    z = HANDLE_Z
    arm = bw.lathe([(0.0058, 0.006), (0.0046, 0.016), (0.0040, 0.030), (0.0040, 0.047)], STEEL, axis="x",
                   origin=(0.0, B, z), segments=32)
    knob = bw.lathe([(0.0, 0.045), (0.0052, 0.0452), (0.0098, 0.0495), (0.0112, 0.056), (0.0108, 0.062),
                     (0.0086, 0.0665), (0.0046, 0.0688), (0.0, 0.069)], POLYMER, axis="x", origin=(0.0, B, z),
                    segments=48)
    grooves = [bw.lathe([(0.0116, x - 0.0006), (0.0104, x), (0.0116, x + 0.0006)], POLYMER, axis="x",
                        origin=(0.0, B, z), segments=48) for x in (0.0535, 0.0565, 0.0595)]
    return arm.join(knob.cut(*grooves)).rotated(HANDLE_DOWN, "Z", (0.0, B, z))


# ---- stock and cheek riser ----

# (z, top, bottom, half-width at the bottom, at the top): the fore-end, the action's bedding,
# the wrist behind the action and the butt deepening to the toe.
STOCK_STATIONS = [
    (FORE_END_TIP, 0.036, 0.015, 0.010, 0.009),
    (FORE_END_TIP - 0.004, 0.0395, 0.0105, 0.0175, 0.016),
    (0.292, STOCK_TOP, 0.0075, 0.0205, 0.019),
    (0.24, STOCK_TOP, 0.0062, 0.0212, 0.0195),
    (0.10, STOCK_TOP, 0.0048, 0.0218, 0.020),
    (-0.028, STOCK_TOP, 0.0035, 0.022, 0.0205),
    (-0.04, STOCK_TOP, -0.008, 0.022, 0.0205),
    (-0.055, STOCK_TOP, -0.0195, 0.022, 0.0205),
    (-0.14, STOCK_TOP, -0.0215, 0.022, 0.0205),
    (-0.226, STOCK_TOP, -0.0215, 0.0215, 0.0205),
    (-0.236, 0.036, -0.0225, 0.0205, 0.0185),
    (-0.248, 0.0305, -0.0245, 0.0188, 0.0165),
    (-0.29, 0.0295, -0.030, 0.0182, 0.016),
    (-0.33, 0.030, -0.036, 0.019, 0.0168),
    (-0.36, 0.030, -0.046, 0.0198, 0.0172),
    (-0.42, 0.030, -0.068, 0.0205, 0.0178),
    (-0.48, 0.030, -0.092, 0.021, 0.018),
    (-0.508, 0.030, -0.1045, 0.021, 0.018),
    (BUTT + 0.014, 0.030, LOW + 0.0028, 0.021, 0.018),
]


def stock():
    sections = [bw.section_xy(bw.superellipse(wb, wt, bot, top, 3.4), z) for z, top, bot, wb, wt in
                reversed(STOCK_STATIONS)]
    body = bw.loft(sections, STOCK)
    stations = [(0.0, 0.019, 0.022, 0.0145), (0.15, 0.0182, 0.0235, 0.0152), (0.35, 0.0195, 0.0245, 0.0158),
                (0.5, 0.0172, 0.0245, 0.016), (0.65, 0.0188, 0.0242, 0.016), (0.86, 0.0192, 0.0238, 0.0158),
                (1.0, 0.0185, 0.0225, 0.0152)]
    grip = bw.raked_grip((-0.232, -0.006), 0.082, 14.0, stations, STOCK)
    cap = bw.raked_grip((-0.232, -0.006), 0.0866, 14.0, [(0.945, 0.0186, 0.0226, 0.0150),
                                                         (1.0, 0.0170, 0.0208, 0.0138)], STOCK)
    body = body.fuse(grip, cap)
    cuts = [
        bw.cylinder(0.0152, FORE_END_TIP - REC_FRONT + 0.03, STOCK, axis="z",
                    center=(0.0, B, (FORE_END_TIP + REC_FRONT) / 2 + 0.01), segments=64),    # barrel channel
        bw.cylinder(REC_R + 0.0003, REC_FRONT - REC_REAR + 0.012, STOCK, axis="z",
                    center=(0.0, B, (REC_FRONT + REC_REAR) / 2 - 0.004), segments=72),         # action inlet
        bw.box((0.0255, 0.07, 0.0895), STOCK, center=(0.0, 0.0, HOLDER[2])),                  # magazine well
        bw.box((0.0085, 0.03, 0.036), STOCK, center=(0.0, -0.012, -0.176)),                   # trigger slot
        bw.box((0.012, 0.03, 0.05), STOCK, center=(0.0, 0.03, -0.205)),                       # bolt shroud way
        _sector(0.08, HANDLE_DOWN - 22.0, HANDLE_DOWN + 22.0, HANDLE_Z - 0.0085, HANDLE_Z + 0.0085, STOCK),  # handle relief
    ]
    cuts += [bw.cylinder(0.0042, 0.06, STOCK, axis="y", center=(0.0, CHEEK[1], CHEEK[2] + dz), segments=24)
             for dz in (-0.035, 0.035)]                                                      # riser post holes
    cuts.append(bw.box((0.06, 0.03, 2 * RISER_HALF + 0.002), STOCK, center=(0.0, CHEEK[1] + 0.015, CHEEK[2])))  # its seat
    # A shallow thumb rest along the right of the wrist, and lightening flutes along the fore-end.
    cuts.append(bw.lathe([(0.0, -0.34), (0.006, -0.33), (0.006, -0.265), (0.0, -0.255)], STOCK, axis="z",
                         origin=(0.0245, 0.012, 0.0), segments=24))
    for side in (-1, 1):
        cuts.append(bw.lathe([(0.0, 0.03), (0.0032, 0.036), (0.0032, 0.26), (0.0, 0.266)], STOCK, axis="z",
                             origin=(side * 0.0245, 0.022, 0.0), segments=24))
    body = body.cut(*cuts)
    pad_sections = [bw.section_xy(bw.superellipse(0.0215, 0.0185, LOW, 0.0305, 3.4), z)
                    for z in (BUTT + 0.0145, BUTT + 0.0015)]
    pad_sections.append(bw.section_xy(bw.superellipse(0.0205, 0.0175, LOW + 0.0012, 0.0293, 3.4), BUTT))
    pad = bw.loft(list(reversed(pad_sections)), RUBBER)
    grooves = [bw.box((0.05, 0.0016, 0.004), RUBBER, center=(0.0, y, BUTT)) for y in
               [0.02 - 0.0105 * i for i in range(13)]]
    spacer = bw.loft([bw.section_xy(bw.superellipse(0.0212, 0.0182, LOW + 0.0006, 0.0302, 3.4), z)
                      for z in (BUTT + 0.0175, BUTT + 0.0142)], POLYMER)
    return body.join(pad.cut(*grooves), spacer)


def cheek_riser():
    """The comb: a block the width of the butt on two steel posts, rounded at both ends."""
    x, y, z = CHEEK
    stations = []
    for i in range(11):
        t = i / 10
        zz = z + RISER_HALF - 2 * RISER_HALF * t
        ends = math.sin(math.pi * (0.03 + 0.94 * t)) ** 0.3
        top = y + 0.012 + 0.0145 * ends - 0.002 * t
        stations.append(bw.section_xy(bw.superellipse(0.0188 * (0.75 + 0.25 * ends), 0.0125 * ends + 0.0035,
                                                      y - 0.0002, top, 3.2), zz))
    pad = bw.loft(stations, STOCK)
    posts = [bw.cylinder(0.0037, 0.042, STEEL, axis="y", center=(0.0, y - 0.0205, z + dz), segments=24)
             for dz in (-0.035, 0.035)]
    return pad.join(*posts)


# ---- magazine ----

def magazine_body():
    hx = HOLDER
    top, bottom = hx[1] - 0.001, hx[1] - 0.072
    shell = bw.prism(bw.rounded_rect(0.0880, 0.0245, 0.0032, 4), BLUED, plane="zx", depth=top - bottom,
                     offset=(top + bottom) / 2)
    shell = shell.moved((0.0, 0.0, hx[2]))
    hollow = bw.prism(bw.rounded_rect(0.0852, 0.0217, 0.002, 3), BLUED, plane="zx", depth=0.07,
                      offset=top - 0.03).moved((0.0, 0.0, hx[2]))
    lips = bw.box((0.0112, 0.006, 0.062), BLUED, center=(0.0, top, hx[2] + 0.006))
    ribs = [bw.box((0.0264, 0.04, 0.003), BLUED, center=(0.0, top - 0.038, hx[2] + dz)) for dz in (-0.022, 0.0, 0.022)]
    shell = shell.cut(hollow, lips).fuse(*ribs)
    plate = bw.prism(bw.rounded_rect(0.0935, 0.0275, 0.004, 4), BLUED, plane="zx", depth=0.0045,
                     offset=bottom - 0.00225).moved((0.0, 0.0, hx[2] + 0.0022))
    return shell.fuse(plate)


def follower():
    hx = HOLDER
    block = bw.box((0.0205, 0.007, 0.079), POLYMER, center=(0.0, hx[1] - 0.0075, hx[2] + 0.002))
    ramp = bw.box((0.010, 0.003, 0.05), POLYMER, center=(-0.005, hx[1] - 0.0025, hx[2] - 0.006))
    return block.fuse(ramp)


def mag_release():
    x0 = 0.0
    y = HOLDER[1] + MAG_RELEASE[1]
    z = HOLDER[2] + MAG_RELEASE[2]
    paddle = bw.prism([(z - 0.0025, y + 0.002), (z + 0.0025, y + 0.002), (z + 0.0045, y - 0.012), (z + 0.0015, y - 0.0135),
                       (z - 0.0025, y - 0.011)], BLUED, plane="zy", depth=0.016, offset=x0)
    hinge = bw.cylinder(0.0022, 0.018, BLUED, axis="x", center=(x0, y, z), segments=24)
    ribs = [bw.box((0.016, 0.0008, 0.0012), BLUED, center=(x0, y - dy, z + 0.0028 + dy * 0.14)) for dy in (0.005, 0.0075, 0.01)]
    return paddle.fuse(hinge, *ribs)


# ---- scope, rings and back-up irons ----

def scope_tube(y=SCOPE_Y):
    """The scope with its axis at height y."""
    back, front = -0.305, 0.055
    profile = [(0.0, back + 0.0025), (0.0172, back + 0.0025), (0.0172, back), (0.0205, back),
               (0.0208, back + 0.006), (0.0208, back + 0.034), (0.0196, back + 0.04), (0.0186, back + 0.042),
               (0.0186, back + 0.058), (0.0196, back + 0.06), (0.0196, back + 0.072), (0.015, back + 0.09),
               (0.015, -0.045), (0.0168, -0.03), (0.0268, -0.002), (0.0285, 0.006), (0.0285, front - 0.003),
               (0.0272, front), (0.0262, front), (0.0262, front - 0.004), (0.0, front - 0.004)]
    tube = bw.lathe(profile, ANODIZED, axis="z", origin=(0.0, y, 0.0), segments=72)
    ribs = [bw.lathe([(0.0215, z - 0.0007), (0.0199, z), (0.0215, z + 0.0007)], ANODIZED, axis="z",
                     origin=(0.0, y, 0.0), segments=72) for z in [back + 0.009 + 0.0034 * i for i in range(8)]]
    tube = tube.cut(*ribs)
    zoom_lever = bw.box((0.004, 0.008, 0.006), ANODIZED, center=(0.0, y + 0.022, back + 0.051))
    saddle = bw.lathe([(0.015, -0.152), (0.0185, -0.148), (0.0185, -0.102), (0.015, -0.098)], ANODIZED, axis="z",
                      origin=(0.0, y, 0.0), segments=72)
    z_t = -0.125
    elevation = bw.lathe([(0.0, 0.016), (0.0105, 0.016), (0.0105, 0.022), (0.0128, 0.024), (0.0128, 0.036),
                          (0.0118, 0.0375), (0.0, 0.0375)], ANODIZED, axis="y", origin=(0.0, y, z_t), segments=48)
    windage = bw.lathe([(0.0, 0.016), (0.0100, 0.016), (0.0100, 0.021), (0.0120, 0.023), (0.0120, 0.032),
                        (0.0110, 0.0332), (0.0, 0.0332)], ANODIZED, axis="x", origin=(0.0, y, z_t), segments=48)
    parallax = bw.lathe([(0.0, -0.016), (0.0100, -0.016), (0.0100, -0.021), (0.0118, -0.023), (0.0118, -0.031),
                         (0.0, -0.031)], ANODIZED, axis="x", origin=(0.0, y, z_t), segments=48)
    knurls = []
    for i in range(16):
        a = 2 * math.pi * i / 16
        knurls.append(bw.cylinder(0.0011, 0.013, ANODIZED, axis="y",
                                  center=(0.0128 * math.cos(a), y + 0.031, z_t + 0.0128 * math.sin(a)), segments=6))
        knurls.append(bw.cylinder(0.0010, 0.009, ANODIZED, axis="x",
                                  center=(0.028, y + 0.012 * math.sin(a), z_t + 0.012 * math.cos(a)), segments=6))
    turrets = elevation.fuse(windage).cut(*knurls)
    scope = tube.fuse(zoom_lever, saddle, turrets, parallax)
    lenses = [bw.cylinder(0.0262, 0.002, GLASS, axis="z", center=(0.0, y, front - 0.006), segments=72),
              bw.cylinder(0.0172, 0.002, GLASS, axis="z", center=(0.0, y, back + 0.0035), segments=72)]
    return scope.join(*lenses)


def scope_rings(y=SCOPE_Y):
    """Two rings clamped on the receiver's rail holding the scope's 30 mm tube at height y: the
    higher the scope, the taller their bases."""
    rail_top = bw.rail_top(RAIL_BASE)
    rings = []
    for z in (-0.18, -0.062):
        ring = bw.lathe([(0.0184, z - 0.0075), (0.0184, z + 0.0075)], ANODIZED, axis="z", origin=(0.0, y, 0.0),
                        segments=72)
        base = bw.prism([(-0.0105, rail_top - 0.0045), (0.0105, rail_top - 0.0045), (0.0125, rail_top + 0.0005),
                         (0.0125, rail_top + 0.004), (0.0085, y - 0.008), (-0.0085, y - 0.008),
                         (-0.0125, rail_top + 0.004), (-0.0125, rail_top + 0.0005)], ANODIZED, plane="xy",
                        depth=0.015, offset=z)
        ring = ring.fuse(base).cut(bw.cylinder(0.0151, 0.03, ANODIZED, axis="z", center=(0.0, y, z), segments=72),
                                   bw.box((0.016, 0.0062, 0.03), ANODIZED, center=(0.0, rail_top - 0.0012, z)))
        caps = [bw.box((0.0068, 0.0048, 0.012), ANODIZED, center=(side * 0.0196, y + 0.0008, z)) for side in (-1, 1)]
        bolts = [bw.cylinder(0.0021, 0.0022, ANODIZED, axis="x", center=(side * 0.0238, y + 0.0008, z + dz),
                             segments=16) for side in (-1, 1) for dz in (-0.0035, 0.0035)]
        nut = bw.lathe([(0.0, -0.0133), (0.0045, -0.0133), (0.0045, -0.0175), (0.0, -0.0175)], ANODIZED, axis="x",
                       origin=(0.0, rail_top - 0.0018, z), segments=6)
        rings.append(ring.fuse(*caps, *bolts, nut))
    return rings[0].fuse(rings[1])


def iron_sights():
    """A folding iron sight pair, both standing up: at the rear of the receiver's rail a
    clamp-on aperture sight, its leaf hinged at its foot between two guards with a windage
    knob on the right; near the muzzle a post sight on a clamp band round the barrel, its leaf
    hinged the same way between protective ears. The aperture and the post's tip share one
    line of sight."""
    rail_top = bw.rail_top(RAIL_BASE)
    line = rail_top + 0.0155           # the line of sight
    z = REC_REAR + 0.014
    base = bw.prism([(z - 0.011, rail_top - 0.0045), (z + 0.011, rail_top - 0.0045), (z + 0.011, rail_top + 0.003),
                     (z + 0.006, rail_top + 0.005), (z - 0.011, rail_top + 0.005)], ANODIZED, plane="zy", depth=0.022)
    base = base.cut(bw.box((0.016, 0.0068, 0.04), ANODIZED, center=(0.0, rail_top - 0.0021, z)))
    guards = [bw.prism([(z - 0.010, rail_top + 0.004), (z + 0.004, rail_top + 0.004), (z + 0.001, line + 0.006),
                        (z - 0.006, line + 0.006)], ANODIZED, plane="zy", depth=0.0024, offset=side * 0.0098)
              for side in (-1, 1)]
    hinge = bw.cylinder(0.0022, 0.0196, ANODIZED, axis="x", center=(0.0, rail_top + 0.0062, z - 0.006),
                        segments=24, uv=bw.UV_BOX)
    leaf = bw.prism([(z - 0.0075, rail_top + 0.005), (z - 0.0045, rail_top + 0.005), (z - 0.0035, line + 0.0045),
                     (z - 0.0065, line + 0.0045)], ANODIZED, plane="zy", depth=0.014)
    ring = bw.cylinder(0.0042, 0.003, ANODIZED, axis="z", center=(0.0, line, z - 0.005), segments=32, uv=bw.UV_BOX)
    leaf = leaf.fuse(ring).cut(bw.cylinder(0.0014, 0.02, ANODIZED, axis="z", center=(0.0, line, z - 0.005),
                                           segments=20, uv=bw.UV_BOX))
    knob = bw.cylinder(0.0032, 0.004, ANODIZED, axis="x", center=(0.0128, rail_top + 0.001, z + 0.004),
                       segments=24, uv=bw.UV_BOX)
    clamp = bw.cylinder(0.0026, 0.004, ANODIZED, axis="x", center=(-0.0128, rail_top - 0.001, z + 0.004),
                        segments=16, uv=bw.UV_BOX)
    rear = base.fuse(hinge, leaf, knob, clamp, *guards)

    zf = 0.548
    band = bw.lathe([(0.0128, zf - 0.008), (0.0128, zf + 0.008)], ANODIZED, axis="z", origin=(0.0, B, 0.0),
                    segments=72, uv=bw.UV_BOX)
    band = band.cut(bw.cylinder(0.0113, 0.03, ANODIZED, axis="z", center=(0.0, B, zf), segments=72, uv=bw.UV_BOX))
    block = bw.box((0.016, 0.006, 0.016), ANODIZED, center=(0.0, B + 0.0135, zf))
    screw = bw.cylinder(0.0018, 0.004, ANODIZED, axis="x", center=(0.0085, B - 0.009, zf), segments=16, uv=bw.UV_BOX)
    ears = [bw.prism([(zf - 0.008, B + 0.015), (zf + 0.008, B + 0.015), (zf + 0.004, line + 0.004),
                      (zf - 0.004, line + 0.004)], ANODIZED, plane="zy", depth=0.0022, offset=side * 0.0068)
            for side in (-1, 1)]
    f_hinge = bw.cylinder(0.002, 0.0114, ANODIZED, axis="x", center=(0.0, B + 0.018, zf + 0.004), segments=24, uv=bw.UV_BOX)
    f_leaf = bw.prism([(zf + 0.0025, B + 0.016), (zf + 0.0055, B + 0.016), (zf + 0.0015, line - 0.002),
                       (zf - 0.0015, line - 0.002)], ANODIZED, plane="zy", depth=0.008)
    post = bw.box((0.0018, 0.0046, 0.0018), ANODIZED, center=(0.0, line - 0.0023 + 0.0005, zf))
    front = band.fuse(block, screw, f_hinge, f_leaf, post, *ears)
    return rear.join(front)


# ---- bipod ----

def bipod_mount():
    y0 = STOCK_STATIONS[3][2]  # the fore-end's underside near its tip
    stud = bw.box((0.014, 0.008, 0.03), ANODIZED, center=(0.0, y0 - 0.002, BIPOD_Z))
    body = bw.prism([(BIPOD_Z - 0.018, y0 - 0.005), (BIPOD_Z + 0.018, y0 - 0.005), (BIPOD_Z + 0.012, BIPOD_HINGE_Y - 0.004),
                     (BIPOD_Z - 0.012, BIPOD_HINGE_Y - 0.004)], ANODIZED, plane="zy", depth=0.022)
    yoke = bw.cylinder(0.0062, 2 * LEG_X + 0.014, ANODIZED, axis="x", center=(0.0, BIPOD_HINGE_Y, BIPOD_Z), segments=32)
    knob = bw.lathe([(0.0, 0.0), (0.0058, 0.0), (0.0062, 0.002), (0.0062, 0.008), (0.0, 0.009)], ANODIZED, axis="y",
                    origin=(0.0, y0 - 0.016, BIPOD_Z + 0.024), segments=24)
    arm = bw.box((0.006, 0.006, 0.026), ANODIZED, center=(0.0, y0 - 0.008, BIPOD_Z + 0.012))
    return stud.fuse(body, yoke, knob, arm)


def bipod_leg(side):
    """One leg hanging from its hinge, splayed outwards: an outer tube, the inner leg and a
    rubber foot whose lowest point stands on the bench."""
    px, py, pz = side * LEG_X, BIPOD_HINGE_Y, BIPOD_Z
    foot_r = 0.0062
    reach = (py - LOW - foot_r) / math.cos(math.radians(LEG_SPLAY))
    knuckle = bw.cylinder(0.0068, 0.009, ANODIZED, axis="x", center=(px + side * 0.0035, py, pz), segments=32)
    outer = bw.lathe([(0.0056, 0.0), (0.0056, 0.058), (0.0049, 0.061)], ANODIZED, axis="y",
                     origin=(px + side * 0.0035, py - 0.061, pz), segments=32)
    inner = bw.cylinder(0.0041, reach - 0.058, ANODIZED, axis="y",
                        center=(px + side * 0.0035, py - 0.05 - (reach - 0.058) / 2, pz), segments=32)
    collar = bw.lathe([(0.0062, 0.0), (0.0062, 0.006)], ANODIZED, axis="y",
                      origin=(px + side * 0.0035, py - 0.062, pz), segments=32)
    leg = knuckle.fuse(outer, inner, collar)
    foot = bw.lathe([(0.0, -foot_r), (0.0040, -foot_r * 0.94), (0.0058, -foot_r * 0.6), (foot_r, 0.0),
                     (0.0058, foot_r * 0.5), (0.0042, foot_r * 0.9), (0.0, foot_r * 0.95)], RUBBER, axis="y",
                    origin=(px + side * 0.0035, py - reach, pz), segments=32)
    solid = leg.join(foot)
    return solid.rotated(side * LEG_SPLAY, "Z", (px, py, pz))


def build(model):
    finishes()
    gun = model.root
    model.mesh("Receiver", gun, receiver(), [BLUED, ANODIZED], bevel=0.0005)
    model.mesh("Barrel", gun, barrel(), [BLUED], bevel=0.0004)
    model.mesh("Stock", gun, stock(), [STOCK, RUBBER, POLYMER], bevel=0.0012)
    model.mesh("BottomMetal", gun, bottom_metal(), [BLUED], bevel=0.0006)

    pivot = model.node("TriggerPivot", gun, position=TRIGGER_PIVOT, rotation=TRIGGER_REST)
    model.mesh("Blade", pivot, blade(), [BLUED], bevel=0.0005)

    carrier = model.node("BoltCarrier", gun, position=CARRIER)
    handle = model.node("BoltHandle", carrier, rotation=(0.0, 0.0, HANDLE_REST))
    model.mesh("Bolt", handle, bolt(), [STEEL, BLUED], bevel=0.0003)
    model.mesh("Handle", handle, handle_arm(), [STEEL, POLYMER], bevel=0.0004)

    holder = model.node("MagazineHolder", gun, position=HOLDER)
    mag_handle = model.node("MagHandle", holder)
    mag = model.node("Magazine", mag_handle)
    model.mesh("MagazineBody", mag, magazine_body(), [BLUED], bevel=0.0005)
    model.mesh("Follower", mag, follower(), [POLYMER], bevel=0.0004)
    button = model.node("MagButton", holder, position=MAG_RELEASE)
    model.mesh("Release", button, mag_release(), [BLUED], bevel=0.0003)

    model.mesh("CheekRiser", gun, cheek_riser(), [STOCK, STEEL], position=CHEEK, bevel=0.0012)

    sight = model.node("Sight", gun)
    scope = model.node("Scope", sight)
    # The scope's mount, an extra slot of the scope: low rings, or high rings that hold the
    # scope 10 mm higher (the scope rides in its rings, so each mount carries its own).
    mount = model.node("Mount", scope)
    low = model.node("Low", mount)
    model.mesh("ScopeTube", low, scope_tube(), [ANODIZED, GLASS], bevel=0.0004, bevel_segments=1)
    model.mesh("ScopeRings", low, scope_rings(), [ANODIZED], bevel=0.0004)
    high = model.node("High", mount)
    model.mesh("HighScopeTube", high, scope_tube(SCOPE_Y + HIGH_RISE), [ANODIZED, GLASS], bevel=0.0004,
               bevel_segments=1)
    model.mesh("HighRings", high, scope_rings(SCOPE_Y + HIGH_RISE), [ANODIZED], bevel=0.0004)
    iron = model.node("Iron", sight)
    model.mesh("IronSights", iron, iron_sights(), [ANODIZED], bevel=0.0003)

    bipod = model.node("Bipod", gun)
    model.mesh("BipodMount", bipod, bipod_mount(), [ANODIZED], bevel=0.0005)
    for name, side in (("LegL", -1), ("LegR", 1)):
        model.mesh(name, bipod, bipod_leg(side), [ANODIZED, RUBBER], position=(side * LEG_X, BIPOD_HINGE_Y, BIPOD_Z),
                   rotation=(0.0, 0.0, side * LEG_SPLAY), bevel=0.0004)
