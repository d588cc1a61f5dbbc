"""First-person hands of the shooting range: gloved hands and sleeved forearms, one pair per way
of holding a gun. The origin is the hand rig's gun holder: the point where the shooting hand
closes round the grip, +Z along the bore, +Y up, +X the shooter's right.

HandLong (rifles and shotguns): the right hand round a pistol grip or wrist with the index finger
along the trigger, the left hand cradling the fore-end 0.33 m ahead of it from below.
HandPistol: the right hand round the grip, the left hand wrapped over its fingers from the left,
both thumbs forward along the frame.
Each arm is one mesh (glove and sleeve), built from tapered round segments whose ends are balls,
so that knuckles and elbows are round. Sizes are an adult's in a glove: a finger 17-19 mm thick,
a palm 85 mm wide, a forearm 80-95 mm across in its sleeve.
"""
import math

from mathutils import Vector

import bwmodel as bw

GLOVE, SLEEVE = "Hand_Glove", "Hand_Sleeve"


def ball(center, r, finish, segments=16):
    rings = 8
    profile = [(r * math.sin(math.pi * i / rings), -r * math.cos(math.pi * i / rings)) for i in range(rings + 1)]
    return bw.lathe(profile, finish, axis="y", origin=center, segments=segments)


def segment(a, b, ra, rb, finish, segments=16):
    """A tapered bar from a (radius ra) to b (radius rb), with a ball at each end."""
    a, b = Vector(a), Vector(b)
    t = (b - a).normalized()
    helper = Vector((1.0, 0.0, 0.0)) if abs(t.x) < 0.9 else Vector((0.0, 1.0, 0.0))
    n = t.cross(helper).normalized()
    m = t.cross(n)
    sections = []
    for p, r in ((a, ra), (b, rb)):
        sections.append([tuple(p + (n * math.cos(2 * math.pi * k / segments) + m * math.sin(2 * math.pi * k / segments)) * r)
                         for k in range(segments)])
    return bw.loft(sections, finish).join(ball(tuple(a), ra, finish, segments), ball(tuple(b), rb, finish, segments))


def chain(points, radii, finish, segments=16):
    parts = [segment(points[i], points[i + 1], radii[i], radii[i + 1], finish, segments) for i in range(len(points) - 1)]
    return parts[0].join(*parts[1:]) if len(parts) > 1 else parts[0]


def palm(center, size, tilt, finish):
    """A rounded slab: size (x, y, z) before it is turned `tilt` degrees about x."""
    slab = bw.prism(bw.rounded_rect(size[2], size[1], min(size[1], size[2]) * 0.35, 6), finish, plane="zy", depth=size[0])
    return slab.rotated(tilt, "X").moved(center)


def forearm(wrist, elbow, finish_glove, finish_sleeve):
    wrist, elbow = Vector(wrist), Vector(elbow)
    cuff = wrist + (elbow - wrist) * 0.18
    return segment(tuple(wrist), tuple(cuff), 0.026, 0.031, finish_glove).join(
        segment(tuple(cuff), tuple(elbow), 0.042, 0.05, finish_sleeve, 20))


def right_grip_hand(index_forward):
    """The shooting hand closed round a grip at the origin, seen from its own frame."""
    parts = [palm((0.024, -0.025, -0.012), (0.028, 0.085, 0.07), -18, GLOVE)]
    # Middle, ring and little fingers wrap round the front of the grip to its left side.
    for y, r in ((-0.012, 0.0092), (-0.034, 0.0088), (-0.054, 0.008)):
        parts.append(chain([(0.034, y, 0.012), (0.016, y - 0.004, 0.042), (-0.012, y - 0.008, 0.04), (-0.022, y - 0.01, 0.012)],
                           [r, r, r * 0.95, r * 0.9], GLOVE))
    # The index finger lies along the trigger guard and curls onto the trigger.
    parts.append(chain([(0.034, 0.012, 0.016), (0.018, 0.016, 0.05), (0.006, 0.006, index_forward)], [0.0092, 0.009, 0.0085], GLOVE))
    # The thumb over the top of the grip on the left.
    parts.append(chain([(0.026, 0.02, -0.03), (0.006, 0.04, -0.012), (-0.016, 0.036, 0.012)], [0.012, 0.0105, 0.0095], GLOVE))
    return parts[0].join(*parts[1:])


def long_arms(model):
    right = right_grip_hand(0.07).join(forearm((0.032, -0.06, -0.05), (0.17, -0.27, -0.42), GLOVE, SLEEVE))
    # The support hand under the fore-end (its underside 50 mm above the grip point, 0.38 m ahead):
    # palm up, fingers up its right side, thumb up its left.
    y0, z0 = 0.05, 0.38
    left = [palm((0.0, y0 - 0.012, z0), (0.07, 0.022, 0.085), 0, GLOVE)]
    for dz in (-0.03, -0.01, 0.01, 0.03):
        left.append(chain([(0.028, y0 - 0.016, z0 + dz), (0.042, y0 + 0.002, z0 + dz + 0.004), (0.036, y0 + 0.028, z0 + dz + 0.006)],
                          [0.0088, 0.0085, 0.008], GLOVE))
    left.append(chain([(-0.03, y0 - 0.012, z0 - 0.03), (-0.042, y0 + 0.01, z0 - 0.008), (-0.034, y0 + 0.03, z0 + 0.012)],
                      [0.012, 0.0105, 0.0095], GLOVE))
    left = left[0].join(*left[1:], forearm((-0.012, y0 - 0.03, z0 - 0.05), (-0.22, -0.24, 0.04), GLOVE, SLEEVE))
    model.mesh("RightArm", model.root, right, [GLOVE, SLEEVE], bevel=0.0)
    model.mesh("LeftArm", model.root, left, [GLOVE, SLEEVE], bevel=0.0)


def pistol_arms(model):
    right = right_grip_hand(0.062).join(forearm((0.03, -0.07, -0.045), (0.13, -0.25, -0.36), GLOVE, SLEEVE))
    # The support hand from the left: its palm against the grip's left side, fingers over the front
    # of the shooting hand's fingers, thumb forward under the slide.
    left = [palm((-0.036, -0.034, -0.004), (0.026, 0.08, 0.068), -14, GLOVE)]
    for y in (-0.014, -0.036, -0.056):
        left.append(chain([(-0.046, y, 0.022), (-0.024, y - 0.004, 0.058), (0.012, y - 0.006, 0.058), (0.03, y - 0.008, 0.036)],
                          [0.0088, 0.0085, 0.0082, 0.008], GLOVE))
    left.append(chain([(-0.034, 0.006, -0.01), (-0.026, 0.018, 0.03), (-0.018, 0.02, 0.06)], [0.012, 0.0105, 0.0095], GLOVE))
    left = left[0].join(*left[1:], forearm((-0.04, -0.066, -0.04), (-0.15, -0.25, -0.35), GLOVE, SLEEVE))
    model.mesh("RightArm", model.root, right, [GLOVE, SLEEVE], bevel=0.0)
    model.mesh("LeftArm", model.root, left, [GLOVE, SLEEVE], bevel=0.0)


def finishes():
    bw.define_finish(GLOVE, "Rubber", tile=(0.08, 0.08), normal_strength=0.6)
    bw.define_finish(SLEEVE, "Composite", tile=(0.15, 0.15))


def build_long(model):
    finishes()
    long_arms(model)


def build_pistol(model):
    finishes()
    pistol_arms(model)
