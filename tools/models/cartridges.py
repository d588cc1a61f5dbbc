"""Cartridges: a drawn brass case and a copper-jacketed bullet, turned on the lathe; and the
12-gauge shell, a plastic hull in a brass head.

A cartridge's frame has its origin at the centre of the case head and +Z along the bullet, as
the cartridge templates place their collider. The case is hollow at the mouth, so a spent case
(the bullet hidden) shows an open neck. The shell's folded crimp is its own mesh: hidden once
fired, it leaves the hull's open mouth.
"""
import math

import bwmodel as bw


class CartridgeSpec:
    """Real dimensions in metres (CIP/SAAMI-like): rim and base diameters, where the body ends
    and the neck starts, the case length, the bullet's diameter and the overall length."""

    def __init__(self, name, rim, base, shoulder_at, shoulder_d, neck_at, neck_d, case_length, bullet_d,
                 overall, groove_d, ogive_length, seated):
        self.name = name
        self.rim = rim
        self.base = base
        self.shoulder_at = shoulder_at
        self.shoulder_d = shoulder_d
        self.neck_at = neck_at
        self.neck_d = neck_d
        self.case_length = case_length
        self.bullet_d = bullet_d
        self.overall = overall
        self.groove_d = groove_d
        self.ogive_length = ogive_length
        self.seated = seated


# 5.56 x 45 mm: 44.7 case, 57.4 overall, 9.6 rim.
C556 = CartridgeSpec("Cartridge556", rim=0.00960, base=0.00958, shoulder_at=0.0364, shoulder_d=0.00900,
                     neck_at=0.0395, neck_d=0.00643, case_length=0.0447, bullet_d=0.00570, overall=0.0574,
                     groove_d=0.00840, ogive_length=0.0105, seated=0.0060)

# 7.62 x 51 mm: 51.2 case, 71.1 overall, 11.95 rim; a long pointed bullet.
C762 = CartridgeSpec("Cartridge762", rim=0.01195, base=0.01196, shoulder_at=0.0398, shoulder_d=0.01150,
                     neck_at=0.0437, neck_d=0.00868, case_length=0.0512, bullet_d=0.00782, overall=0.0711,
                     groove_d=0.01020, ogive_length=0.0190, seated=0.0085)
# 9 x 19 mm: 19.2 case, 29.7 overall, 9.96 rim; a straight case tapering to the mouth and a
# round-nosed bullet.
C9 = CartridgeSpec("Cartridge9mm", rim=0.00996, base=0.00993, shoulder_at=0.0170, shoulder_d=0.00970,
                   neck_at=0.0175, neck_d=0.00965, case_length=0.0192, bullet_d=0.00902, overall=0.0297,
                   groove_d=0.00879, ogive_length=0.0068, seated=0.0050)

# 7.62 x 39 mm: 38.7 case, 56 overall, 11.35 rim; a strongly tapered body, a short neck and a
# long pointed bullet.
C762x39 = CartridgeSpec("Cartridge762x39", rim=0.01135, base=0.01130, shoulder_at=0.0305, shoulder_d=0.01007,
                        neck_at=0.0322, neck_d=0.00860, case_length=0.0387, bullet_d=0.00790, overall=0.0560,
                        groove_d=0.00950, ogive_length=0.0150, seated=0.0075)


def case_solid(s, finish):
    wall = 0.00032
    rim_r, base_r = s.rim / 2, s.base / 2
    neck_r = s.neck_d / 2
    profile = [
        (0.0, 0.00012),                  # primer face, a hair below the head
        (0.00205, 0.00012),
        (0.00215, 0.0), (0.00235, 0.0),  # the primer's seating ring
        (rim_r - 0.0003, 0.0),
        (rim_r, 0.0003), (rim_r, 0.00105),  # rim with a chamfer
        (s.groove_d / 2, 0.0013), (s.groove_d / 2, 0.0019),  # extractor groove
        (base_r, 0.0029),
        (s.shoulder_d / 2, s.shoulder_at),
        (neck_r, s.neck_at),
        (neck_r, s.case_length - 0.0002),
        (neck_r - wall * 0.5, s.case_length),  # the mouth's rounded lip
        (neck_r - wall, s.case_length - 0.0003),
        (neck_r - wall, s.neck_at),
        (s.shoulder_d / 2 - wall * 1.5, s.shoulder_at),
        (base_r - wall * 2.5, 0.006),
        (0.0, 0.0052),
    ]
    return bw.lathe(profile, finish, axis="z", origin=(0.0, 0.0, 0.0), segments=48)


def bullet_solid(s, finish):
    r = s.bullet_d / 2
    tip_z = s.overall
    base_z = s.case_length - s.seated
    ogive_start = tip_z - s.ogive_length
    profile = [(0.0, base_z), (r * 0.86, base_z), (r, base_z + 0.0012), (r, ogive_start)]
    # A tangent ogive from the full diameter to a small meplat at the tip.
    rho = (s.ogive_length ** 2 + r ** 2) / (2 * r)
    for i in range(1, 11):
        z = s.ogive_length * i / 10
        y = math.sqrt(max(0.0, rho * rho - z * z)) + r - rho
        profile.append((max(y, 0.0004) if i < 10 else 0.0004, ogive_start + z))
    profile.append((0.0, tip_z))
    return bw.lathe(profile, finish, axis="z", origin=(0.0, 0.0, 0.0), segments=48)


def build(model, dims=C556):
    """Case and Head nodes under the model root, both at the cartridge's origin."""
    bw.define_finish("Brass", "Brass", tile=(0.03, 0.03))
    bw.define_finish("Copper", "Copper", tile=(0.02, 0.02))
    model.mesh("Case", model.root, case_solid(dims, "Brass"), ["Brass"], bevel=0.0, smooth_angle=50.0)
    model.mesh("Head", model.root, bullet_solid(dims, "Copper"), ["Copper"], bevel=0.0, smooth_angle=50.0)


# 12 gauge, 70 mm: hull 20.2 mm across, rim 22.7, a brass head 15 long.
SHELL_LENGTH = 0.070
HULL_R = 0.0101
RIM_R = 0.01135
HEAD_LENGTH = 0.015


def shell_base(finish):
    """The brass head: rim, primer and the skirt the hull is crimped into."""
    profile = [(0.0, 0.0003), (0.0026, 0.0003), (0.0028, 0.0), (0.0034, 0.0), (RIM_R - 0.0004, 0.0),
               (RIM_R, 0.0004), (RIM_R, 0.0013), (HULL_R + 0.00025, 0.0017), (HULL_R + 0.00025, HEAD_LENGTH - 0.0006),
               (HULL_R + 0.00005, HEAD_LENGTH), (HULL_R - 0.0003, HEAD_LENGTH), (HULL_R - 0.0003, 0.004), (0.0, 0.004)]
    primer = bw.cylinder(0.0026, 0.0004, finish, axis="z", center=(0.0, 0.0, 0.0001), segments=32)
    return bw.lathe(profile, finish, axis="z", origin=(0.0, 0.0, 0.0), segments=64).cut(primer)


def shell_hull(finish):
    """The plastic hull, its mouth open as the crimp leaves it; the wad seals it inside."""
    wall = 0.0006
    profile = [(0.0, 0.0035), (HULL_R - 0.0001, 0.0035), (HULL_R, 0.005), (HULL_R, SHELL_LENGTH - 0.0035),
               (HULL_R - 0.0009, SHELL_LENGTH - 0.0004), (HULL_R - 0.0014, SHELL_LENGTH),
               (HULL_R - 0.0014 - wall, SHELL_LENGTH - 0.0004), (HULL_R - wall, SHELL_LENGTH - 0.0038),
               (HULL_R - wall, 0.034), (0.0, 0.034)]
    return bw.lathe(profile, finish, axis="z", origin=(0.0, 0.0, 0.0), segments=64)


def shell_crimp(finish):
    """The six-fold crimp closing the mouth: a shallow dish with its folds pressed in."""
    r = HULL_R - 0.0014
    dish = bw.lathe([(0.0, SHELL_LENGTH - 0.0028), (r * 0.5, SHELL_LENGTH - 0.0021), (r, SHELL_LENGTH - 0.0003),
                     (r - 0.0004, SHELL_LENGTH - 0.0062), (0.0, SHELL_LENGTH - 0.0062)], finish, axis="z",
                    origin=(0.0, 0.0, 0.0), segments=48)
    folds = [bw.box((0.0006, r * 1.1, 0.0016), finish, center=(0.0, r * 0.5, SHELL_LENGTH - 0.0012))
             .rotated(60.0 * i, "Z") for i in range(6)]
    return dish.cut(*folds)


def build_shell(model):
    """Hull, Base and Crimp nodes under the model root, all at the shell's origin."""
    bw.define_finish("Brass", "Brass", tile=(0.03, 0.03))
    bw.define_finish("ShellHull", "HullPlastic", tile=(0.04, 0.04))
    model.mesh("Hull", model.root, shell_hull("ShellHull"), ["ShellHull"], bevel=0.0, smooth_angle=50.0)
    model.mesh("Base", model.root, shell_base("Brass"), ["Brass"], bevel=0.0, smooth_angle=50.0)
    model.mesh("Crimp", model.root, shell_crimp("ShellHull"), ["ShellHull"], bevel=0.0002, smooth_angle=30.0)
