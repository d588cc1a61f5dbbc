"""The workshop room of the bench scene: a workbench standing in a room with a concrete floor,
plastered walls, a pegboard of tools on the wall behind it and a ceiling with a skylight, in
world coordinates (the gun's root is at the origin, its lowest points 0.112 below it, where the
bench top is). Nothing stands within 2.2 m of the gun but the bench, so the camera orbiting it
(at most about 1.8 m out, in a portrait window) always sees it and stays inside the room.

Sizes (metres): bench top 1.6 x 0.7, 50 mm oak block, 0.9 high; room 6 x 5.3, 2.6 high.
The skylight sits where the sun, shining along (0.32, -0.77, 0.56), passes the ceiling on its way
to the bench, so the ceiling never stands between them.
"""
import bwmodel as bw

TOP = -0.112                 # bench top surface: the gun rests on it
FLOOR = TOP - 0.9
TOP_X = (-0.75, 0.85)
TOP_Z = (-0.32, 0.38)
ROOM_X = (-3.0, 3.0)
ROOM_Z = (-3.0, 2.3)
BOARD_Z = ROOM_Z[1]          # the pegboard hangs on the wall behind the bench
BOARD_X = (-1.2, 1.2)
BOARD_Y = (-0.05, 1.25)
CEILING = FLOOR + 2.6
SKYLIGHT = (-0.6, -1.2, 1.8, 1.4)   # centre x, centre z, size x, size z

OAK, PAINT, PLASTER, CONCRETE, PEG, STEEL = "Bench_Oak", "Bench_Paint", "Room_Plaster", "Room_Concrete", "Room_Pegboard", "Bench_Steel"


def finishes():
    bw.define_finish(OAK, "OakBlock", tile=(1.0, 0.5))
    bw.define_finish(PAINT, "PaintedSteel", tile=(0.5, 0.5))
    bw.define_finish(STEEL, "Parkerized", tile=(0.2, 0.2))
    bw.define_finish(PLASTER, "Plaster", tile=(2.0, 2.0))
    bw.define_finish(CONCRETE, "Concrete", tile=(2.0, 2.0))
    bw.define_finish(PEG, "Pegboard", tile=(0.2032, 0.2032))


def _box(x0, x1, y0, y1, z0, z1, finish):
    return bw.box((x1 - x0, y1 - y0, z1 - z0), finish, center=((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))


def bench_top():
    return _box(TOP_X[0], TOP_X[1], TOP - 0.05, TOP, TOP_Z[0], TOP_Z[1], OAK)


def bench_frame():
    legs = []
    under = TOP - 0.05
    for x in (TOP_X[0] + 0.06, TOP_X[1] - 0.06):
        for z in (TOP_Z[0] + 0.05, TOP_Z[1] - 0.05):
            legs.append(_box(x - 0.025, x + 0.025, FLOOR, under, z - 0.025, z + 0.025, PAINT))
    rails = []
    for z in (TOP_Z[0] + 0.05, TOP_Z[1] - 0.05):
        rails.append(_box(TOP_X[0] + 0.06, TOP_X[1] - 0.06, under - 0.08, under, z - 0.012, z + 0.012, PAINT))
        rails.append(_box(TOP_X[0] + 0.06, TOP_X[1] - 0.06, FLOOR + 0.16, FLOOR + 0.2, z - 0.012, z + 0.012, PAINT))
    for x in (TOP_X[0] + 0.06, TOP_X[1] - 0.06):
        rails.append(_box(x - 0.012, x + 0.012, under - 0.08, under, TOP_Z[0] + 0.05, TOP_Z[1] - 0.05, PAINT))
        rails.append(_box(x - 0.012, x + 0.012, FLOOR + 0.16, FLOOR + 0.2, TOP_Z[0] + 0.05, TOP_Z[1] - 0.05, PAINT))
    feet = [_box(x - 0.035, x + 0.035, FLOOR, FLOOR + 0.008, z - 0.035, z + 0.035, PAINT)
            for x in (TOP_X[0] + 0.06, TOP_X[1] - 0.06) for z in (TOP_Z[0] + 0.05, TOP_Z[1] - 0.05)]
    frame = legs[0].fuse(*legs[1:], *rails, *feet)
    shelf = _box(TOP_X[0] + 0.035, TOP_X[1] - 0.035, FLOOR + 0.2, FLOOR + 0.222, TOP_Z[0] + 0.04, TOP_Z[1] - 0.04, OAK)
    return frame.join(shelf)


def vise():
    """A small bench vise bolted at the right end of the top."""
    x, z = 0.70, -0.18
    base = _box(x - 0.06, x + 0.06, TOP, TOP + 0.02, z - 0.06, z + 0.06, PAINT)
    body = _box(x - 0.035, x + 0.035, TOP + 0.02, TOP + 0.09, z - 0.05, z + 0.07, PAINT)
    jaw = _box(x - 0.05, x + 0.05, TOP + 0.06, TOP + 0.11, z - 0.07, z - 0.05, STEEL)
    jaw2 = _box(x - 0.05, x + 0.05, TOP + 0.06, TOP + 0.11, z - 0.11, z - 0.09, STEEL)
    slide = _box(x - 0.02, x + 0.02, TOP + 0.03, TOP + 0.06, z - 0.16, z - 0.05, PAINT)
    screw = bw.cylinder(0.008, 0.12, STEEL, axis="z", center=(x, TOP + 0.045, z - 0.17), segments=24)
    bar = bw.cylinder(0.005, 0.16, STEEL, axis="x", center=(x, TOP + 0.045, z - 0.225), segments=24)
    return base.fuse(body, slide).join(jaw.fuse(jaw2, screw, bar))


def pegboard():
    board = _box(BOARD_X[0] + 0.03, BOARD_X[1] - 0.03, BOARD_Y[0] + 0.03, BOARD_Y[1] - 0.03,
                 BOARD_Z - 0.026, BOARD_Z - 0.02, PEG)
    frame_parts = []
    for y0, y1 in ((BOARD_Y[0], BOARD_Y[0] + 0.04), (BOARD_Y[1] - 0.04, BOARD_Y[1])):
        frame_parts.append(_box(BOARD_X[0], BOARD_X[1], y0, y1, BOARD_Z - 0.04, BOARD_Z, OAK))
    for x0, x1 in ((BOARD_X[0], BOARD_X[0] + 0.04), (BOARD_X[1] - 0.04, BOARD_X[1])):
        frame_parts.append(_box(x0, x1, BOARD_Y[0], BOARD_Y[1], BOARD_Z - 0.04, BOARD_Z, OAK))
    return board.join(frame_parts[0].fuse(*frame_parts[1:]))


def tools():
    """Hand tools hanging on the pegboard: a hammer, screwdrivers, wrenches, a file and a saw."""
    zf = BOARD_Z - 0.026
    parts = []
    # hammer: wooden handle, steel head
    parts.append(_box(-0.92, -0.895, 0.30, 0.66, zf - 0.02, zf - 0.005, OAK))
    parts.append(_box(-0.965, -0.85, 0.64, 0.685, zf - 0.028, zf, STEEL))
    for i, x in enumerate((-0.72, -0.66, -0.60)):
        length = 0.18 + 0.04 * i
        parts.append(bw.cylinder(0.004, length, STEEL, axis="y", center=(x, 0.42 + length / 2, zf - 0.012), segments=16))
        parts.append(bw.cylinder(0.013, 0.10, PAINT, axis="y", center=(x, 0.42 + length + 0.05, zf - 0.015), segments=24))
    for i, x in enumerate((0.35, 0.43, 0.51)):
        scale = 0.8 + 0.15 * i
        outline = [(-0.006, 0.0), (0.006, 0.0), (0.007, 0.22), (0.016, 0.24), (0.012, 0.26), (0.004, 0.25),
                   (-0.004, 0.25), (-0.012, 0.26), (-0.016, 0.24), (-0.007, 0.22)]
        wrench = bw.prism([(px * scale, py * scale) for px, py in outline], STEEL, plane="xy", depth=0.005,
                          offset=zf - 0.006)
        parts.append(wrench.moved((x, 0.45, 0.0)))
    parts.append(_box(0.66, 0.675, 0.36, 0.64, zf - 0.008, zf - 0.003, STEEL))
    parts.append(_box(0.658, 0.677, 0.64, 0.74, zf - 0.016, zf - 0.002, OAK))
    # a panel saw: a steel blade and a wooden handle
    parts.append(bw.prism([(0.0, 0.0), (0.46, 0.03), (0.46, 0.10), (0.0, 0.14)], STEEL, plane="xy",
                          depth=0.002, offset=zf - 0.006).moved((-0.30, 0.78, 0.0)))
    parts.append(_box(0.16, 0.24, 0.86, 0.99, zf - 0.02, zf - 0.003, OAK))
    hooks = [bw.cylinder(0.002, 0.03, STEEL, axis="z", center=(x, y, zf - 0.005), segments=12)
             for x, y in ((-0.907, 0.70), (-0.72, 0.64), (-0.66, 0.68), (-0.60, 0.72), (0.35, 0.70), (0.43, 0.72),
                          (0.51, 0.74), (0.667, 0.76), (0.20, 1.0))]
    solid = parts[0]
    return solid.join(*parts[1:], *hooks)


def room():
    floor = _box(ROOM_X[0], ROOM_X[1], FLOOR - 0.1, FLOOR, ROOM_Z[0], ROOM_Z[1], CONCRETE)
    walls = [
        _box(ROOM_X[0], ROOM_X[1], FLOOR, CEILING, ROOM_Z[1], ROOM_Z[1] + 0.1, PLASTER),
        _box(ROOM_X[0], ROOM_X[1], FLOOR, CEILING, ROOM_Z[0] - 0.1, ROOM_Z[0], PLASTER),
        _box(ROOM_X[0] - 0.1, ROOM_X[0], FLOOR, CEILING, ROOM_Z[0] - 0.1, ROOM_Z[1] + 0.1, PLASTER),
        _box(ROOM_X[1], ROOM_X[1] + 0.1, FLOOR, CEILING, ROOM_Z[0] - 0.1, ROOM_Z[1] + 0.1, PLASTER),
    ]
    cx, cz, sx, sz = SKYLIGHT
    ceiling = _box(ROOM_X[0] - 0.1, ROOM_X[1] + 0.1, CEILING, CEILING + 0.12, ROOM_Z[0] - 0.1, ROOM_Z[1] + 0.1, PLASTER)
    ceiling = ceiling.cut(bw.box((sx, 0.5, sz), PLASTER, center=(cx, CEILING, cz)))
    skirting = [
        _box(ROOM_X[0], ROOM_X[1], FLOOR, FLOOR + 0.1, ROOM_Z[1] - 0.015, ROOM_Z[1], PAINT),
        _box(ROOM_X[0], ROOM_X[1], FLOOR, FLOOR + 0.1, ROOM_Z[0], ROOM_Z[0] + 0.015, PAINT),
        _box(ROOM_X[0], ROOM_X[0] + 0.015, FLOOR, FLOOR + 0.1, ROOM_Z[0], ROOM_Z[1], PAINT),
        _box(ROOM_X[1] - 0.015, ROOM_X[1], FLOOR, FLOOR + 0.1, ROOM_Z[0], ROOM_Z[1], PAINT),
    ]
    shell = walls[0].fuse(*walls[1:], ceiling)
    return floor, shell, skirting[0].fuse(*skirting[1:])


def build(model):
    finishes()
    root = model.root
    model.mesh("BenchTop", root, bench_top(), [OAK], bevel=0.003)
    model.mesh("BenchFrame", root, bench_frame(), [PAINT, OAK], bevel=0.002)
    model.mesh("Vise", root, vise(), [PAINT, STEEL], bevel=0.0015)
    model.mesh("Pegboard", root, pegboard(), [PEG, OAK], bevel=0.002)
    model.mesh("Tools", root, tools(), [OAK, STEEL, PAINT], bevel=0.001)
    floor, shell, skirting = room()
    model.mesh("Floor", root, floor, [CONCRETE], bevel=0.0)
    model.mesh("Walls", root, shell, [PLASTER], bevel=0.004)
    model.mesh("Skirting", root, skirting, [PAINT], bevel=0.002)
