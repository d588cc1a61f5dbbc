"""The P9: a hammer-fired 9 mm service pistol. A blued slide with front and rear serrations,
an ejection port on the right and low three-dot sights rides on an anodised alloy frame with
a square trigger guard, a short rail under the dust cover and a beavertail over the web of
the hand; stippled polymer grip panels; an exposed ring hammer; a flush 15-round double-stack
magazine with a polymer base plate, and its release button behind the trigger guard on the
right.

Real figures it keeps (metres): overall length 0.213 (hammer spur to muzzle), barrel 0.118,
height 0.137 with the magazine seated, grip raked 17 degrees back from vertical (107 degrees
to the bore), slide 0.025 wide.

The moving parts keep the mechanism's geometry of data/templates/Gun_P9.json:
  BoltCarrier at the breech face (0, 0.006, -0.013); the slide is the carrier's handle, 0.045
  of travel back.
  TriggerPivot below the blade at (0, -0.0485, 0.004), turned (8, 180, 0) at rest: a pull
  turns the blade back about its local X from 8 to 28 degrees.
  Hammer pin at (0, -0.0175, -0.098); the hammer is modelled down, against the slide, and
  cocks by turning -62 degrees about X.
  MagazineHolder at the magazine's top (0, -0.006, -0.029); the magazine leaves straight down
  its own raked axis. The release button's pivot sits 3 cm ahead of it, so that a 4 degree
  turn about Y presses the button 2 mm in.
The lowest point, the front edge of the magazine's base plate, is at y = -0.112.

The sight slot's items, each a node under Sight (which keeps to the slide): Iron (the rear
sight; the front sight stays on the slide) and RedDot (an open reflex sight in the rear
sight's place, 40 mm long and 26 mm tall, a tinted lens and a red emitter).
"""
import math

import bwmodel as bw
from bwmodel import rigs, shapes

B = 0.006                 # bore height
LOW = -0.112              # the base plate's front edge
CHAMBER = -0.013          # breech face and the barrel's rear
MUZZLE = 0.105
SLIDE_FRONT, SLIDE_REAR = 0.106, -0.094
SLIDE_HALF = 0.0125
SLIDE_TOP, SLIDE_BOTTOM = B + 0.0135, B - 0.019
FRAME_TOP = SLIDE_BOTTOM - 0.0004
FRAME_HALF = 0.0105
TRAVEL = 0.045
RAKE = math.radians(17.0)
DOWN = (-math.sin(RAKE), -math.cos(RAKE))     # down the magazine's axis (dz, dy)
MAG_TOP = (-0.029, -0.006)                    # (z, y) of the magazine's top centre
MAG_DEPTH, MAG_WIDTH = 0.0335, 0.0215
PLATE = 0.0055                                # base plate thickness
HOLDER = (0.0, MAG_TOP[1], MAG_TOP[0])
CARRIER = (0.0, B, CHAMBER)
TRIGGER_PIVOT = (0.0, -0.0485, 0.004)
TRIGGER_REST = (8.0, 180.0, 0.0)
HAMMER = (0.0, -0.0175, -0.098)
MAG_BUTTON = (FRAME_HALF, -0.028, -0.021)           # the button's face
MAG_BUTTON_PIVOT = (FRAME_HALF, -0.028, -0.021 + 0.03)

BLUED, STEEL, FRAME, POLYMER, DOT = "P9_Blued", "P9_Steel", "P9_Frame", "P9_Polymer", "P9_Dot"
LENS, EMITTER = "P9_Lens", "P9_Emitter"
SIGHT = (0.0, 0.025, -0.083)   # the Sight folder that follows the slide's SightMount, slide closed


def finishes():
    bw.define_finish(BLUED, "Blued", tile=(0.08, 0.08), normal_strength=0.4)
    bw.define_finish(STEEL, "Parkerized", tile=(0.06, 0.06), normal_strength=0.5)
    bw.define_finish(FRAME, "Anodized", tile=(0.08, 0.08), normal_strength=0.4)
    bw.define_finish(POLYMER, "StippledPolymer", tile=(0.04, 0.04))
    bw.define_finish(DOT, "WhitePaint", tile=(0.01, 0.01))
    bw.define_finish(LENS, "Blued", tile=(0.02, 0.02), normal_strength=0.0)
    bw.define_finish(EMITTER, "WhitePaint", tile=(0.01, 0.01))


# ---- slide ----

def slide():
    length = SLIDE_FRONT - SLIDE_REAR
    section = shapes.corner_rect(2 * SLIDE_HALF, SLIDE_TOP - SLIDE_BOTTOM, 0.0035, 0.0008,
                                 offset=(SLIDE_TOP + SLIDE_BOTTOM) / 2)
    body = bw.prism(section, BLUED, plane="xy", depth=length, offset=(SLIDE_FRONT + SLIDE_REAR) / 2)
    extractor = bw.box((0.0014, 0.004, 0.015), BLUED, center=(SLIDE_HALF + 0.0002, B + 0.0035, CHAMBER - 0.0105))
    body = body.fuse(extractor)
    y_mid = (SLIDE_BOTTOM + 0.004 + SLIDE_TOP - 0.0032) / 2
    height = SLIDE_TOP - 0.0032 - SLIDE_BOTTOM - 0.004
    cuts = [
        # nose: the lower front edge chamfered, the top edge eased
        bw.prism([(SLIDE_FRONT - 0.015, SLIDE_BOTTOM - 0.001), (SLIDE_FRONT + 0.001, SLIDE_BOTTOM - 0.001),
                  (SLIDE_FRONT + 0.001, SLIDE_BOTTOM + 0.006)], BLUED, plane="zy", depth=0.04),
        bw.prism([(SLIDE_FRONT - 0.007, SLIDE_TOP + 0.001), (SLIDE_FRONT + 0.001, SLIDE_TOP + 0.001),
                  (SLIDE_FRONT + 0.001, SLIDE_TOP - 0.0022)], BLUED, plane="zy", depth=0.04),
        # inside: the rails' channel, the hammer's way out at the rear, the barrel and its hood
        bw.box((0.0184, B - 0.003 - SLIDE_BOTTOM + 0.002, SLIDE_FRONT - SLIDE_REAR - 0.017), BLUED,
               center=(0.0, (B - 0.003 + SLIDE_BOTTOM - 0.002) / 2, (SLIDE_FRONT - 0.013 + SLIDE_REAR + 0.004) / 2)),
        bw.box((0.009, B - 0.003 - SLIDE_BOTTOM + 0.002, 0.014), BLUED,
               center=(0.0, (B - 0.003 + SLIDE_BOTTOM - 0.002) / 2, SLIDE_REAR + 0.004)),
        bw.cylinder(0.0072, SLIDE_FRONT - CHAMBER - 0.02, BLUED, axis="z",
                    center=(0.0, B, (SLIDE_FRONT + 0.01 + CHAMBER + 0.03) / 2), segments=48),
        bw.box((0.0176, 0.013, 0.032), BLUED, center=(0.0, B + 0.003, CHAMBER + 0.016)),
        bw.cylinder(0.005, 0.025, BLUED, axis="z", center=(0.0, B - 0.0115, SLIDE_FRONT - 0.008), segments=32),
        bw.cylinder(0.0012, 0.006, BLUED, axis="z", center=(0.0, B, CHAMBER - 0.001), segments=16),
        # ejection port on the right, over the chamber
        bw.box((0.023, SLIDE_TOP + 0.005 - (B - 0.0045), 0.032), BLUED,
               center=(0.0085, (SLIDE_TOP + 0.005 + B - 0.0045) / 2, CHAMBER + 0.014)),
        # the notch the slide stop holds it open by (left side)
        bw.box((0.003, 0.0042, 0.008), BLUED, center=(-SLIDE_HALF, SLIDE_BOTTOM + 0.0015, 0.034)),
    ]
    for side in (-1, 1):
        x = side * SLIDE_HALF
        cuts += shapes.grooves(9, (x, y_mid, SLIDE_REAR + 0.006), (0.0, 0.0, 0.0029), (0.0018, height, 0.0013), BLUED)
        cuts += shapes.grooves(6, (x, y_mid, 0.066), (0.0, 0.0, 0.0029), (0.0018, height, 0.0013), BLUED)
    return body.cut(*cuts)


def _dot(x, y, z):
    return bw.cylinder(0.0011, 0.0006, DOT, axis="z", center=(x, y, z), segments=24)


def front_sight():
    z0, z1 = 0.093, 0.1015
    top = SLIDE_TOP + 0.0052
    blade = bw.prism([(z0, SLIDE_TOP - 0.001), (z1, SLIDE_TOP - 0.001), (z1 - 0.0025, top), (z0 + 0.0005, top)],
                     BLUED, plane="zy", depth=0.0036)
    return blade.join(_dot(0.0, SLIDE_TOP + 0.0033, z0 + 0.0003))


def rear_sight():
    z0, z1 = -0.0875, -0.0775
    top = SLIDE_TOP + 0.0056
    block = bw.prism([(z0, SLIDE_TOP - 0.0012), (z1, SLIDE_TOP - 0.0012), (z1 - 0.0035, top), (z0, top)],
                     BLUED, plane="zy", depth=0.0205)
    block = block.cut(bw.box((0.0034, 0.006, 0.02), BLUED, center=(0.0, top, (z0 + z1) / 2)))
    dots = [_dot(side * 0.0058, SLIDE_TOP + 0.0034, z0 - 0.0002) for side in (-1, 1)]
    return block.join(*dots)


def red_dot():
    """An open reflex sight in the rear sight's dovetail: a low alloy housing with the battery
    and the emitter at the rear, a hood standing up round a rounded window at the front, a
    tinted lens in it and two brightness buttons on the right."""
    zr, zf = -0.0905, -0.0505
    y0 = SLIDE_TOP - 0.0006
    half = 0.0118
    side = [(zr, y0), (zf, y0), (zf, y0 + 0.0215), (zf - 0.0015, y0 + 0.0245), (zf - 0.0045, y0 + 0.0255),
            (zf - 0.0085, y0 + 0.0245), (zf - 0.0105, y0 + 0.021), (zf - 0.0115, y0 + 0.0085),
            (zr + 0.014, y0 + 0.0085), (zr + 0.006, y0 + 0.0095), (zr + 0.0015, y0 + 0.0085), (zr, y0 + 0.006)]
    body = bw.prism(side, FRAME, plane="zy", depth=2 * half)
    window_y = y0 + 0.0165
    window = bw.prism(bw.rounded_rect(0.0185, 0.0125, 0.003, 4, center=(0.0, window_y)), FRAME, plane="xy",
                      depth=0.03, offset=zf - 0.005)
    # The hood's sides lean in towards its top.
    trims = [bw.prism([(side_ * half, y0 + 0.006), (side_ * (half + 0.004), y0 + 0.006), (side_ * (half + 0.004),
                       y0 + 0.03), (side_ * (half - 0.0022), y0 + 0.03)], FRAME, plane="xy", depth=0.03,
                      offset=zf - 0.006) for side_ in (-1, 1)]
    body = body.cut(window, *trims)
    buttons = [bw.box((0.0016, 0.0032, 0.0042), FRAME, center=(half + 0.0004, y0 + 0.005, z)) for z in (-0.083, -0.077)]
    screws = [bw.cylinder(0.0016, 0.001, FRAME, axis="y", center=(0.0, y0 + 0.0089, z),
                          segments=16, uv=bw.UV_BOX) for z in (-0.086, -0.071)]
    body = body.fuse(*buttons).cut(*screws)
    lens = bw.prism(bw.rounded_rect(0.0191, 0.0131, 0.003, 4, center=(0.0, window_y)), LENS, plane="xy", depth=0.0012,
                    offset=zf - 0.0052)
    emitter = bw.cylinder(0.0011, 0.0016, EMITTER, axis="z", center=(0.0, y0 + 0.0098, zr + 0.0145),
                          segments=16, uv=bw.UV_BOX)
    housing = bw.box((0.005, 0.003, 0.004), FRAME, center=(0.0, y0 + 0.0092, zr + 0.0125))
    return body.fuse(housing).join(lens, emitter)


# ---- barrel ----

def barrel():
    hood_len = 0.0315
    tube = bw.lathe([(0.0068, CHAMBER + hood_len - 0.001), (0.0068, MUZZLE - 0.0008), (0.0062, MUZZLE)], STEEL,
                    axis="z", origin=(0.0, B, 0.0), segments=64)
    hood = bw.box((0.0172, 0.0167, hood_len), STEEL, center=(0.0, B + 0.00085, CHAMBER + hood_len / 2))
    solid = tube.fuse(hood)
    solid = solid.cut(bw.cylinder(0.0045, 0.04, STEEL, axis="z", center=(0.0, B, MUZZLE), segments=32),
                      bw.cylinder(0.0051, 0.04, STEEL, axis="z", center=(0.0, B, CHAMBER), segments=32))
    rod = bw.lathe([(0.0044, CHAMBER + 0.04), (0.0044, SLIDE_FRONT - 0.0015), (0.0036, SLIDE_FRONT - 0.0005)],
                   STEEL, axis="z", origin=(0.0, B - 0.0115, 0.0), segments=48)
    return solid.join(rod)


# ---- frame and grip ----

def grip_profile(shrink_front=0.0, shrink_back=0.0, widen=0.0, s_range=None, exponent=(3.0, 2.6)):
    # (s down the magazine's axis, front, back, half-width): the backstrap swells back into the
    # beavertail at the top; the grip stays a little wider than the frame above it.
    stations = [(0.022, 0.0215, 0.044, 0.0106), (0.035, 0.0215, 0.038, 0.0113), (0.050, 0.0213, 0.0345, 0.0117),
                (0.075, 0.021, 0.034, 0.0117), (0.0975, 0.0205, 0.0335, 0.0115)]
    if s_range is not None:
        stations = [(s, f, b, w) for s, f, b, w in stations if s_range[0] <= s <= s_range[1]]
    return [(s, shapes.oval(w + widen, f - shrink_front, b - shrink_back, exponent, 40)) for s, f, b, w in stations]


def magazine_well(material):
    outline = shapes.corner_rect(MAG_WIDTH + 0.001, MAG_DEPTH + 0.001, 0.006, 0.0025)
    return shapes.sweep_side(shapes.line_stations(MAG_TOP, DOWN, [(-0.03, outline), (0.13, outline)]), material)


def frame():
    outline = [
        (0.0940, FRAME_TOP), (0.0940, -0.0230), (0.0928, -0.0254), (0.0905, -0.0265),  # dust cover's nose
        (-0.0120, -0.0265), (-0.0145, -0.0300), (-0.0195, -0.0480), (-0.0260, -0.0480),  # the front strap
        (-0.0600, -0.0340), (-0.0760, -0.0300), (-0.0850, -0.0236), (-0.0980, -0.0214),  # beavertail
        (-0.1040, -0.0186), (-0.1056, -0.0152), (-0.1046, FRAME_TOP),
    ]
    body = bw.prism(outline, FRAME, plane="zy", depth=2 * FRAME_HALF)
    grip = shapes.sweep_side(shapes.line_stations(MAG_TOP, DOWN, grip_profile()), FRAME)
    body = body.fuse(grip)
    pins = [bw.cylinder(0.0022, 0.0012, FRAME, axis="x", center=(side * (FRAME_HALF + 0.0002), y, z), segments=24)
            for side in (-1, 1) for y, z in ((HAMMER[1], HAMMER[2]), (-0.0195, 0.0035), (-0.0195, -0.008))]
    body = body.fuse(*pins)
    cuts = [
        bw.box((0.0076, 0.016, 0.021), FRAME, center=(0.0, -0.0225, -0.003)),              # trigger slot
        bw.box((0.0084, 0.02, 0.022), FRAME, center=(0.0, FRAME_TOP - 0.009, HAMMER[2] - 0.001)),  # hammer slot
        magazine_well(FRAME),
    ]
    cuts += shapes.grooves(3, (0.0, -0.0265, 0.052), (0.0, 0.0, 0.014), (0.03, 0.0026, 0.0045), FRAME)  # rail slots
    return body.cut(*cuts)


def trigger_guard():
    # Square at the front; its rear end runs into the front strap, a little narrower than the
    # frame so that the two never share a face.
    outer = bw.prism([(0.0340, -0.0262), (0.0340, -0.0500), (0.0330, -0.0524), (0.0308, -0.0535),
                      (-0.0140, -0.0535), (-0.0205, -0.0495), (-0.0215, -0.0455), (-0.0160, -0.0262)],
                     FRAME, plane="zy", depth=2 * FRAME_HALF - 0.0016)
    opening = bw.prism([(0.0300, -0.0250), (0.0300, -0.0478), (0.0282, -0.0493), (-0.0170, -0.0493),
                        (-0.0192, -0.0470), (-0.0140, -0.0300), (-0.0120, -0.0250)], FRAME, plane="zy", depth=0.05)
    return outer.cut(opening)


def grips():
    # Flatter along the grip than the frame, so the panels cover most of each side.
    profile = grip_profile(0.005, 0.007, 0.0022, (0.03, 0.1), (3.0, 6.0))
    profile[-1] = (profile[-1][0] - 0.002, profile[-1][1])  # ends above the grip's bottom face
    panel = shapes.sweep_side(shapes.line_stations(MAG_TOP, DOWN, profile), POLYMER)
    # The panels stop short of the straps: only the sides stand proud of the frame.
    return panel.cut(magazine_well(POLYMER), bw.box((0.012, 0.2, 0.2), POLYMER, center=(0.0, -0.06, -0.05)))


def slide_stop():
    x = -FRAME_HALF - 0.0009
    lever = bw.prism([(-0.0120, -0.0214), (0.0150, -0.0222), (0.0190, -0.0190), (0.0170, -0.0160),
                      (0.0040, -0.0146), (-0.0120, -0.0150)], BLUED, plane="zy", depth=0.0018, offset=x)
    pad = bw.box((0.0024, 0.005, 0.0075), BLUED, center=(x - 0.0009, -0.0185, 0.0135))
    return lever.fuse(pad)


# ---- the moving parts ----

def hammer():
    outline = [(-0.0948, -0.0140), (-0.0948, 0.0085), (-0.0957, 0.0112), (-0.1002, 0.0133), (-0.1050, 0.0128),
               (-0.1076, 0.0106), (-0.1079, 0.0078), (-0.1055, 0.0060), (-0.1017, 0.0038), (-0.1010, -0.0100),
               (-0.1016, -0.0160), (-0.0992, -0.0212), (-0.0960, -0.0212), (-0.0940, -0.0186)]
    body = bw.prism(outline, BLUED, plane="zy", depth=0.0068)
    # The holes take the flat sides' layout: the bevel's corner faces between a round and a flat
    # layout would pick either one, differently from run to run.
    ring = bw.cylinder(0.0019, 0.02, BLUED, axis="x", center=(0.0, 0.0090, -0.1040), segments=24, uv=bw.UV_BOX)
    pin = bw.cylinder(0.0018, 0.02, BLUED, axis="x", center=(0.0, HAMMER[1], HAMMER[2]), segments=24, uv=bw.UV_BOX)
    # Three grooves across the spur, each cutting half a millimetre into its top edge.
    grooves = [bw.box((0.01, 0.0012, 0.0008), BLUED, center=(0.0, y, z))
               for z, y in ((-0.0995, 0.0130), (-0.1015, 0.0132), (-0.1035, 0.0130))]
    return body.cut(ring, pin, *grooves)


def trigger_blade():
    front, back = [], []
    top, tip = -0.0165, -0.0425
    for i in range(13):
        t = i / 12
        y = top + (tip - top) * t
        z = 0.001 - 0.0025 * math.sin(math.pi * t * 0.85) + 0.0055 * t ** 2.5
        half = 0.0022 - 0.0006 * t
        front.append((z + half, y))
        back.append((z - half, y))
    r = (front[-1][0] - back[-1][0]) / 2
    cap = bw.arc(((front[-1][0] + back[-1][0]) / 2, tip), r, 0.0, -180.0, 6)[1:-1]
    return bw.prism(front + cap + list(reversed(back)), BLUED, plane="zy", depth=0.0062)


def magazine_profile(bottom):
    outline = shapes.corner_rect(MAG_WIDTH, MAG_DEPTH, 0.006, 0.0025)
    lips = shapes.corner_rect(0.013, 0.031, 0.006, 0.0025)
    return [(0.0, lips), (0.012, outline), (bottom, outline)]


def magazine_bottom():
    """Where the body meets the base plate, so that the plate's front edge rests at LOW."""
    plate_front = 0.0015 + 0.04 / 2
    # LOW = MAG_TOP.y + DOWN.y * s + DOWN.z * d at the plate's underside and front edge
    s = (LOW - MAG_TOP[1] - DOWN[0] * plate_front) / DOWN[1]
    return s - PLATE


def magazine_body():
    bottom = magazine_bottom()
    body = shapes.sweep_side(shapes.line_stations(MAG_TOP, DOWN, magazine_profile(bottom + 0.001)), BLUED)
    inner = shapes.corner_rect(MAG_WIDTH - 0.0016, MAG_DEPTH - 0.0016, 0.005, 0.0018)
    lips = shapes.corner_rect(0.0114, 0.0294, 0.005, 0.0018)
    hollow = shapes.sweep_side(shapes.line_stations(MAG_TOP, DOWN, [(-0.002, lips), (0.012, inner), (0.03, inner)]),
                               BLUED)
    body = body.cut(hollow)
    plate_outline = shapes.corner_rect(0.0232, 0.04, 0.008, 0.003, offset=0.0015)
    plate = shapes.sweep_side(shapes.line_stations(MAG_TOP, DOWN, [(bottom, plate_outline),
                                                                    (bottom + PLATE, plate_outline)]), POLYMER)
    return body.join(plate)


def follower():
    outline = shapes.corner_rect(0.0112, 0.029, 0.005, 0.0018)
    return shapes.sweep_side(shapes.line_stations(MAG_TOP, DOWN, [(0.005, outline), (0.011, outline)]), POLYMER)


def mag_button():
    _, y, z = MAG_BUTTON
    pad = bw.prism(bw.rounded_rect(0.009, 0.0076, 0.0022, 4, center=(z, y)), BLUED, plane="zy", depth=0.0024,
                   offset=FRAME_HALF + 0.0006)
    ribs = shapes.grooves(3, (FRAME_HALF + 0.0018, y, z - 0.0025), (0.0, 0.0, 0.0025), (0.0008, 0.0056, 0.0007), BLUED)
    return pad.cut(*ribs)


def build(model):
    finishes()
    gun = model.root
    model.mesh("Frame", gun, frame(), [FRAME], bevel=0.0005)
    model.mesh("TriggerGuard", gun, trigger_guard(), [FRAME], bevel=0.0005)
    model.mesh("Grips", gun, grips(), [POLYMER], bevel=0.0006)
    model.mesh("Barrel", gun, barrel(), [STEEL], bevel=0.0003)
    model.mesh("SlideStop", gun, slide_stop(), [BLUED], bevel=0.0003)

    pivot = model.node("TriggerPivot", gun, position=TRIGGER_PIVOT, rotation=TRIGGER_REST)
    model.mesh("Trigger", pivot, trigger_blade(), [BLUED], bevel=0.0004)

    ham = model.node("Hammer", gun, position=HAMMER)
    model.mesh("HammerBody", ham, hammer(), [BLUED], bevel=0.0003)

    carrier = model.node("BoltCarrier", gun, position=CARRIER)
    sl = model.node("Slide", carrier)
    model.mesh("SlideBody", sl, slide(), [BLUED], bevel=0.0005)
    model.mesh("FrontSight", sl, front_sight(), [BLUED, DOT], bevel=0.0002)

    # The sight slot (Gun_P9.json's Sight folder, which follows the slide): the rear iron
    # sight, or the red dot in its place; the front sight stays on the slide.
    sight = model.node("Sight", gun, position=SIGHT)
    model.mesh("RearSight", model.node("Iron", sight), rear_sight(), [BLUED, DOT], bevel=0.0002)
    model.mesh("RedDotSight", model.node("RedDot", sight), red_dot(), [FRAME, LENS, EMITTER], bevel=0.0003)

    mag, button = rigs.magazine_nodes(model, gun, HOLDER, MAG_BUTTON_PIVOT)
    model.mesh("MagazineBody", mag, magazine_body(), [BLUED, POLYMER], bevel=0.0004)
    model.mesh("Follower", mag, follower(), [POLYMER], bevel=0.0003)
    model.mesh("Release", button, mag_button(), [BLUED], bevel=0.0003)
