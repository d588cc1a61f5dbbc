"""Solids in the game's frame (see space.py): primitives, profiles, lofts and their booleans.

A Solid wraps a closed Blender mesh object of the working scene. Each face carries, as face
attributes that booleans and joins carry over, the name of its material ("matid", a global
index, see `material_id`) and how its texture coordinates are laid out later ("uvmode":
UV_BOX, or a cylinder frame from `uv_cylinder`).

    barrel = lathe([(0.0125, 0.0), (0.0125, 0.05), (0.0085, 0.17), (0.0085, 0.42)], "Parkerized",
                   origin=(0, 0.045, 0.122), uv=uv_cylinder((0, 0.045, 0), "z"))
    receiver = box((0.029, 0.05, 0.27), "Parkerized", center=(0, 0.04, 0.04))
    receiver = receiver.cut(box((0.02, 0.022, 0.06), "Parkerized", center=(0.012, 0.047, 0.1)))

Outlines are lists of 2D points, counter-clockwise or clockwise, without the closing point.
"""
import math

import bmesh
import bpy
from mathutils import Matrix, Vector

_MATERIALS = []
_CYLINDERS = []
UV_BOX = 0
_WORK = []


def material_id(name):
    """The global index (from 1) that stands for a material name in the faces' "matid"; 0 marks
    a face that no operation gave a material (a corner the bevel adds, see model.py)."""
    if name not in _MATERIALS:
        _MATERIALS.append(name)
    return _MATERIALS.index(name) + 1


def material_name(index):
    return _MATERIALS[index - 1]


def uv_cylinder(origin, axis):
    """A cylindrical layout about a line through `origin` along "x", "y" or "z": texture U runs
    along the axis and V around it, both in metres, so round parts have no stretch."""
    key = (tuple(round(c, 6) for c in origin), axis)
    if key not in _CYLINDERS:
        _CYLINDERS.append(key)
    return _CYLINDERS.index(key) + 1


def cylinder_frame(mode):
    return _CYLINDERS[mode - 1]


def reset():
    """Forgets the working solids (call when a new model starts)."""
    for ob in list(_WORK):
        _discard(ob)
    _WORK.clear()


def _discard(ob):
    if ob is None or ob.name not in bpy.data.objects:
        return
    me = ob.data
    bpy.data.objects.remove(ob)
    if me is not None and me.users == 0:
        bpy.data.meshes.remove(me)


def _solid_of_mesh(me):
    """A working solid showing `me`, linked into the scene so that its modifiers evaluate."""
    ob = bpy.data.objects.new("_work", me)
    bpy.context.scene.collection.objects.link(ob)
    _WORK.append(ob)
    return Solid(ob)


def _solid_of_bmesh(bm):
    me = bpy.data.meshes.new("_work")
    bm.to_mesh(me)
    bm.free()
    return _solid_of_mesh(me)


def _object_from_bmesh(bm, material, uv):
    mat = material_id(material)
    layer = bm.faces.layers.int.get("uvmode") or bm.faces.layers.int.new("uvmode")
    mat_layer = bm.faces.layers.int.get("matid") or bm.faces.layers.int.new("matid")
    for f in bm.faces:
        f[mat_layer] = mat
        f[layer] = uv
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    return _solid_of_bmesh(bm)


class Solid:
    def __init__(self, ob):
        self.ob = ob

    def _boolean(self, other, operation):
        mod = self.ob.modifiers.new("boolean", "BOOLEAN")
        mod.object = other.ob
        mod.operation = operation
        mod.solver = "EXACT"
        out = self._applied()
        other.discard()
        return out

    def _applied(self):
        depsgraph = bpy.context.evaluated_depsgraph_get()
        me = bpy.data.meshes.new_from_object(self.ob.evaluated_get(depsgraph))
        self.discard()
        return _solid_of_mesh(me)

    def cut(self, *cutters):
        """This solid with each cutter taken away (the cut faces keep the cutter's material)."""
        out = self
        for c in cutters:
            out = out._boolean(c, "DIFFERENCE")
        return out

    def fuse(self, *others):
        """The union with each other solid, seams merged (use for one material)."""
        out = self
        for o in others:
            out = out._boolean(o, "UNION")
        return out

    def join(self, *others):
        """The faces of both, without merging: for parts of other materials that touch this one."""
        bm = bmesh.new()
        bm.from_mesh(self.ob.data)
        for o in others:
            bm.from_mesh(o.ob.data)
            o.discard()
        self.discard()
        return _solid_of_bmesh(bm)

    def transformed(self, matrix):
        """Moved by a 4x4 matrix of the game's frame (mirrors turn the faces round)."""
        self.ob.data.transform(matrix)
        if matrix.to_3x3().determinant() < 0.0:
            self.ob.data.flip_normals()
        self.ob.data.update()
        return self

    def moved(self, offset):
        return self.transformed(Matrix.Translation(Vector(offset)))

    def rotated(self, degrees, axis, pivot=(0.0, 0.0, 0.0)):
        p = Vector(pivot)
        m = Matrix.Translation(p) @ Matrix.Rotation(math.radians(degrees), 4, axis) @ Matrix.Translation(-p)
        return self.transformed(m)

    def mirrored_x(self):
        """A copy mirrored across the plane x = 0."""
        copy = self.copy()
        return copy.transformed(Matrix.Scale(-1.0, 4, (1.0, 0.0, 0.0)))

    def copy(self):
        return _solid_of_mesh(self.ob.data.copy())

    def set_material(self, material):
        mat = material_id(material)
        for a in self.ob.data.attributes["matid"].data:
            a.value = mat
        return self

    def set_uv(self, uv):
        for a in self.ob.data.attributes["uvmode"].data:
            a.value = uv
        return self

    def bounds(self):
        xs = [v.co for v in self.ob.data.vertices]
        lo = Vector((min(v.x for v in xs), min(v.y for v in xs), min(v.z for v in xs)))
        hi = Vector((max(v.x for v in xs), max(v.y for v in xs), max(v.z for v in xs)))
        return lo, hi

    def discard(self):
        if self.ob in _WORK:
            _WORK.remove(self.ob)
        _discard(self.ob)
        self.ob = None


# ---- outlines (2D) ----

def rounded_rect(width, height, radius, corner_segments=4, center=(0.0, 0.0)):
    """A rectangle with rounded corners, counter-clockwise, starting at the right edge."""
    r = max(0.0, min(radius, width / 2, height / 2))
    cx, cy = center
    hw, hh = width / 2 - r, height / 2 - r
    pts = []
    for i, (sx, sy, a0) in enumerate(((1, 1, 0.0), (-1, 1, 90.0), (-1, -1, 180.0), (1, -1, 270.0))):
        for k in range(corner_segments + 1):
            a = math.radians(a0 + 90.0 * k / corner_segments)
            pts.append((cx + sx * hw + r * math.cos(a), cy + sy * hh + r * math.sin(a)))
    return _dedupe(pts)


def circle(radius, segments, center=(0.0, 0.0), start=0.0):
    cx, cy = center
    return [(cx + radius * math.cos(start + 2 * math.pi * i / segments),
             cy + radius * math.sin(start + 2 * math.pi * i / segments)) for i in range(segments)]


def arc(center, radius, a0, a1, segments):
    """Points on an arc from angle a0 to a1 (degrees), both ends included."""
    cx, cy = center
    return [(cx + radius * math.cos(math.radians(a0 + (a1 - a0) * i / segments)),
             cy + radius * math.sin(math.radians(a0 + (a1 - a0) * i / segments))) for i in range(segments + 1)]


def _dedupe(pts, eps=1e-7):
    out = []
    for p in pts:
        if not out or abs(p[0] - out[-1][0]) > eps or abs(p[1] - out[-1][1]) > eps:
            out.append(p)
    if len(out) > 1 and abs(out[0][0] - out[-1][0]) <= eps and abs(out[0][1] - out[-1][1]) <= eps:
        out.pop()
    return out


_PLANES = {
    # plane: (axis of the outline's first coordinate, of its second, extrusion axis)
    "zy": (2, 1, 0),  # a side view: forward, up; extruded across the width (x)
    "xy": (0, 1, 2),  # a view along the bore: right, up; extruded along z
    "zx": (2, 0, 1),  # a view from above: forward, right; extruded up (y)
}


def prism(outline, material, plane="zy", depth=0.01, offset=0.0, uv=UV_BOX):
    """An outline extruded straight: `depth` along the plane's third axis, centred on `offset`."""
    a, b, c = _PLANES[plane]
    bm = bmesh.new()
    ring0, ring1 = [], []
    for p in _dedupe(outline):
        for ring, w in ((ring0, offset - depth / 2), (ring1, offset + depth / 2)):
            co = [0.0, 0.0, 0.0]
            co[a], co[b], co[c] = p[0], p[1], w
            ring.append(bm.verts.new(co))
    bm.faces.new(ring0)
    bm.faces.new(list(reversed(ring1)))
    n = len(ring0)
    for i in range(n):
        j = (i + 1) % n
        bm.faces.new((ring0[i], ring0[j], ring1[j], ring1[i]))
    return _object_from_bmesh(bm, material, uv)


def box(size, material, center=(0.0, 0.0, 0.0), uv=UV_BOX):
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bmesh.ops.scale(bm, vec=Vector(size), verts=bm.verts)
    bmesh.ops.translate(bm, vec=Vector(center), verts=bm.verts)
    return _object_from_bmesh(bm, material, uv)


_AXES = {"x": Vector((1.0, 0.0, 0.0)), "y": Vector((0.0, 1.0, 0.0)), "z": Vector((0.0, 0.0, 1.0))}


def _axis_matrix(axis):
    """Turns +Z onto the named axis (a rotation)."""
    if axis == "z":
        return Matrix.Identity(4)
    if axis == "x":
        return Matrix.Rotation(math.radians(90.0), 4, "Y")
    return Matrix.Rotation(math.radians(-90.0), 4, "X")


def lathe(profile, material, axis="z", origin=(0.0, 0.0, 0.0), segments=64, uv=None, start_angle=0.0):
    """A solid of revolution: profile points (radius, distance along the axis) from one end to
    the other; an end whose radius is not 0 is closed with a flat cap."""
    pts = [(max(0.0, r), a) for r, a in profile]
    bm = bmesh.new()
    rings = []
    for r, a in pts:
        if r < 1e-7:
            rings.append([bm.verts.new((0.0, 0.0, a))])
            continue
        rings.append([bm.verts.new((r * math.cos(start_angle + 2 * math.pi * i / segments),
                                    r * math.sin(start_angle + 2 * math.pi * i / segments), a))
                      for i in range(segments)])
    for r0, r1 in zip(rings, rings[1:]):
        if len(r0) == 1 and len(r1) == 1:
            continue
        if len(r0) == 1:
            for i in range(segments):
                bm.faces.new((r0[0], r1[i], r1[(i + 1) % segments]))
        elif len(r1) == 1:
            for i in range(segments):
                bm.faces.new((r0[i], r1[0], r0[(i + 1) % segments]))
        else:
            for i in range(segments):
                j = (i + 1) % segments
                bm.faces.new((r0[i], r1[i], r1[j], r0[j]))
    if len(rings[0]) > 1:
        bm.faces.new(list(reversed(rings[0])))
    if len(rings[-1]) > 1:
        bm.faces.new(rings[-1])
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-7)
    m = Matrix.Translation(Vector(origin)) @ _axis_matrix(axis)
    bmesh.ops.transform(bm, matrix=m, verts=bm.verts)
    if uv is None:
        uv = uv_cylinder(origin, axis)
    return _object_from_bmesh(bm, material, uv)


def cylinder(radius, length, material, axis="z", center=(0.0, 0.0, 0.0), segments=64, uv=None):
    """A round bar of `length` centred on `center` along an axis."""
    c = Vector(center) - _AXES[axis] * (length / 2)
    return lathe([(radius, 0.0), (radius, length)], material, axis, tuple(c), segments, uv)


def loft(sections, material, uv=UV_BOX, cap_start=True, cap_end=True):
    """A skin through closed sections: each a list of 3D points, all of the same count, in the
    same winding; the first and last are capped flat."""
    bm = bmesh.new()
    rings = [[bm.verts.new(p) for p in s] for s in sections]
    n = len(rings[0])
    for r0, r1 in zip(rings, rings[1:]):
        for i in range(n):
            j = (i + 1) % n
            bm.faces.new((r0[i], r0[j], r1[j], r1[i]))
    if cap_start:
        bm.faces.new(rings[0])
    if cap_end:
        bm.faces.new(list(reversed(rings[-1])))
    return _object_from_bmesh(bm, material, uv)


def section_xy(outline, z, scale=(1.0, 1.0), offset=(0.0, 0.0)):
    """A 2D outline (x, y) placed across the bore at distance z."""
    return [(offset[0] + p[0] * scale[0], offset[1] + p[1] * scale[1], z) for p in outline]


def tube_along(points, radius, material, segments=24, uv=UV_BOX):
    """A round bar following a polyline of 3D points (ends capped)."""
    pts = [Vector(p) for p in points]
    sections = []
    prev_normal = None
    for i, p in enumerate(pts):
        if i == 0:
            t = (pts[1] - pts[0]).normalized()
        elif i == len(pts) - 1:
            t = (pts[-1] - pts[-2]).normalized()
        else:
            t = ((pts[i + 1] - pts[i]).normalized() + (pts[i] - pts[i - 1]).normalized()).normalized()
        if prev_normal is None:
            helper = Vector((1.0, 0.0, 0.0)) if abs(t.x) < 0.9 else Vector((0.0, 1.0, 0.0))
            prev_normal = t.cross(helper).normalized()
        n = (prev_normal - t * prev_normal.dot(t)).normalized()
        b = t.cross(n)
        prev_normal = n
        sections.append([p + (n * math.cos(2 * math.pi * k / segments) + b * math.sin(2 * math.pi * k / segments)) * radius
                         for k in range(segments)])
    return loft(sections, material, uv)
