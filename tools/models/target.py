"""The range's pop-up target: a card silhouette of a head and shoulders on a steel frame, the
hinge at its foot. The origin is the hinge (the template's "Plate" object turns about it); the
card faces +Z, towards the shooter once the target stands at its spawn point.

Sizes (metres): the card 0.5 wide, its torso from 0.18 to 1.2 above the hinge, shoulders rounding
in to a neck at 1.42 and a head of 0.13 radius centred at 1.57; 12 mm thick. The frame behind it:
two flat bars up the card's back and a cross bar at the foot, 25 x 6 mm.
"""
import math

import bwmodel as bw

CARD, FRAME = "Target_Paper", "Target_Frame"


def outline():
    pts = [(-0.25, 0.18), (0.25, 0.18), (0.25, 1.16)]
    # Right shoulder: a quarter round from the side up to the neck.
    for i in range(1, 9):
        a = math.radians(90.0 * i / 8)
        pts.append((0.085 + 0.165 * math.cos(a), 1.16 + 0.22 * math.sin(a)))
    pts.append((0.07, 1.42))
    # The head, round from the neck's right round the top to its left.
    start = math.degrees(math.atan2(1.42 - 1.57, 0.07))
    end = 180.0 - start
    for i in range(25):
        a = math.radians(start + (end - start) * i / 24)
        pts.append((0.13 * math.cos(a), 1.57 + 0.13 * math.sin(a)))
    pts.append((-0.07, 1.42))
    for i in range(8, 0, -1):
        a = math.radians(90.0 * i / 8)
        pts.append((-0.085 - 0.165 * math.cos(a), 1.16 + 0.22 * math.sin(a)))
    pts.append((-0.25, 1.16))
    return pts


def build(model):
    bw.define_finish(CARD, "Plaster", tile=(0.6, 0.6), normal_strength=0.4)
    bw.define_finish(FRAME, "PaintedSteel", tile=(0.4, 0.4))
    card = bw.prism(outline(), CARD, plane="xy", depth=0.012)
    model.mesh("Card", model.root, card, [CARD], bevel=0.002)
    bars = [bw.box((0.025, 1.0, 0.006), FRAME, center=(x, 0.62, -0.009)) for x in (-0.15, 0.15)]
    foot = bw.box((0.44, 0.04, 0.006), FRAME, center=(0.0, 0.14, -0.009))
    hinge = bw.cylinder(0.012, 0.5, FRAME, axis="x", center=(0.0, 0.0, -0.009), segments=24)
    brackets = [bw.box((0.02, 0.14, 0.006), FRAME, center=(x, 0.07, -0.009)) for x in (-0.2, 0.2)]
    model.mesh("Frame", model.root, bars[0].join(bars[1], foot, hinge, *brackets), [FRAME], bevel=0.001)
