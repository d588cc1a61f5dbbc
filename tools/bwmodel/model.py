"""A model: one .glb file holding a tree of nodes that mirrors the template that shows it.

    model = Model("Carbine", textures_folder)
    gun = model.root                                   # the template's model child
    carrier = model.node("BoltCarrier", gun, position=(0, 0.045, 0.12))
    handle = model.node("BoltHandle", carrier)
    model.mesh("Bolt", handle, bolt_solid, ["Carbine_Blued"], bevel=0.0004)
    model.export(path)

Each node has the local pose its template object has (position, Euler degrees), so a part that
moves turns or slides about its own origin: its pivot. Solids are given in the model root's
frame and are carried into their node's frame here. A mesh's glTF name is its node's name, so
the engine finds it as "<file>/<node>"; its primitives follow the order of `materials`, which
is the order of the template renderer's `_materials`.

Finishing a mesh, in order: into the node's frame, bevel of every edge sharper than
`bevel_angle` (weighted normals keep flat faces flat), texture coordinates (solids.uv_*),
smooth shading that keeps edges sharper than `smooth_angle`, material slots.
"""
import math

import bmesh
import bpy
from mathutils import Matrix, Vector

from . import materials, solids, space


class Node:
    def __init__(self, name, parent, local, ob):
        self.name = name
        self.parent = parent
        self.local = local
        self.ob = ob
        self.world = (parent.world @ local) if parent is not None else local
        self.triangles = 0


class Model:
    def __init__(self, name, textures_folder):
        bpy.ops.wm.read_factory_settings(use_empty=True)
        solids.reset()
        self.name = name
        self.textures_folder = textures_folder
        self.nodes = {}
        self.root = self.node(name, None)

    def node(self, name, parent, position=(0.0, 0.0, 0.0), rotation=(0.0, 0.0, 0.0), mesh=None):
        if name in self.nodes:
            raise ValueError(f"{self.name}: two nodes named {name}")
        ob = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(ob)
        local = space.pose_matrix(position, rotation)
        if parent is not None:
            ob.parent = parent.ob
        ob.matrix_basis = space.to_blender_matrix(local)
        n = Node(name, parent, local, ob)
        self.nodes[name] = n
        return n

    def mesh(self, name, parent, solid, material_names, position=(0.0, 0.0, 0.0), rotation=(0.0, 0.0, 0.0),
             bevel=0.0005, bevel_segments=2, bevel_angle=35.0, smooth_angle=40.0, harden_normals=True):
        """A node showing `solid` (in the root's frame); the solid is used up. `harden_normals`
        off leaves the bevel's neighbours plain smooth normals: flat slabs pierced by many
        booleans (big n-gons) shade more evenly so."""
        local = space.pose_matrix(position, rotation)
        world = (parent.world @ local) if parent is not None else local
        me = solid.ob.data
        space.to_blender(me, world)
        me.use_auto_smooth = True
        me.auto_smooth_angle = math.radians(smooth_angle)
        for p in me.polygons:
            p.use_smooth = True
        work = solid.ob
        if bevel > 0.0:
            mod = work.modifiers.new("bevel", "BEVEL")
            mod.width = bevel
            mod.segments = bevel_segments
            mod.limit_method = "ANGLE"
            mod.angle_limit = math.radians(bevel_angle)
            mod.use_clamp_overlap = True
            mod.harden_normals = harden_normals
            mod.miter_outer = "MITER_ARC"
        depsgraph = bpy.context.evaluated_depsgraph_get()
        final = bpy.data.meshes.new_from_object(work.evaluated_get(depsgraph))
        solid.discard()
        final.name = name
        if final.name != name:
            raise ValueError(f"{self.name}: mesh name {name} is taken")
        _fill_unset_materials(final, self.name + "/" + name)
        _lay_out_uvs(final, world)
        _assign_materials(final, material_names, self.textures_folder, self.name + "/" + name)
        final.use_auto_smooth = True
        final.auto_smooth_angle = math.radians(smooth_angle)
        n = self.node(name, parent, position, rotation, final)
        n.triangles = sum(len(p.vertices) - 2 for p in final.polygons)
        return n

    def triangle_counts(self):
        return {n.name: n.triangles for n in self.nodes.values() if n.triangles}

    def export(self, path):
        solids.reset()
        for me in list(bpy.data.meshes):
            if me.users == 0:
                bpy.data.meshes.remove(me)
        bpy.ops.export_scene.gltf(
            filepath=path, export_format="GLB", export_yup=True, export_apply=False,
            export_texcoords=True, export_normals=True, export_tangents=True, export_colors=False,
            export_materials="EXPORT", export_image_format="AUTO", export_cameras=False, export_lights=False,
            export_extras=False, export_animations=False, export_skins=False, export_morph=False,
            use_selection=False, will_save_settings=False)


def _fill_unset_materials(me, where):
    """A face the bevel adds where several faces meet can come out without a material: it takes
    the material of the first face it shares an edge with that has one."""
    ids = me.attributes["matid"].data
    pending = [p.index for p in me.polygons if ids[p.index].value == 0]
    if not pending:
        return
    by_edge = {}
    for p in me.polygons:
        for key in p.edge_keys:
            by_edge.setdefault(key, []).append(p.index)
    while pending:
        left = []
        for i in pending:
            found = next((ids[j].value for key in me.polygons[i].edge_keys for j in by_edge[key] if ids[j].value), 0)
            if found:
                ids[i].value = found
            else:
                left.append(i)
        if len(left) == len(pending):
            raise ValueError(f"{where}: {len(left)} faces have no material and no neighbour with one")
        pending = left


def _assign_materials(me, material_names, folder, where):
    slots = {}
    for i, name in enumerate(material_names):
        slots[solids.material_id(name)] = i
        me.materials.append(materials.blender_material(name, folder))
    ids = me.attributes["matid"].data
    for p in me.polygons:
        mat = ids[p.index].value
        if mat not in slots:
            raise ValueError(f"{where}: a face of material {solids.material_name(mat)} is not among {material_names}")
        p.material_index = slots[mat]
    me.attributes.remove(me.attributes["matid"])


def _lay_out_uvs(me, world):
    """Texture coordinates in metres of the root's frame over each finish's repeat."""
    to_root = world @ space.BLENDER_TO_GAME
    rot = to_root.to_3x3()
    bm = bmesh.new()
    bm.from_mesh(me)
    uv_layer = bm.loops.layers.uv.new("UVMap")
    mode_layer = bm.faces.layers.int.get("uvmode")
    mat_layer = bm.faces.layers.int["matid"]
    for f in bm.faces:
        tile = materials.finish(solids.material_name(f[mat_layer])).tile
        mode = f[mode_layer] if mode_layer is not None else solids.UV_BOX
        n = (rot @ f.normal).normalized()
        pts = [to_root @ l.vert.co for l in f.loops]
        uvs = None
        if mode != solids.UV_BOX:
            origin, axis = solids.cylinder_frame(mode)
            uvs = _cylinder_uvs(pts, n, Vector(origin), axis)
        if uvs is None:
            uvs = _box_uvs(pts, n)
        for l, (u, v) in zip(f.loops, uvs):
            l[uv_layer].uv = (u / tile[0], v / tile[1])
    if mode_layer is not None:
        bm.faces.layers.int.remove(mode_layer)
    # Triangles: what the game draws, and what tangents are computed on.
    bmesh.ops.triangulate(bm, faces=bm.faces, quad_method="BEAUTY", ngon_method="BEAUTY")
    bm.to_mesh(me)
    bm.free()


def _box_uvs(pts, n):
    ax, ay, az = abs(n.x), abs(n.y), abs(n.z)
    if ax >= ay and ax >= az:
        return [(p.z, p.y) for p in pts]   # sides: along the length, up
    if ay >= az:
        return [(p.z, p.x) for p in pts]   # top and bottom: along the length, across
    return [(p.x, p.y) for p in pts]       # front and back: across, up


_AXIS_INDEX = {"x": 0, "y": 1, "z": 2}


def _cylinder_uvs(pts, n, origin, axis):
    a = _AXIS_INDEX[axis]
    if abs(n[a]) > 0.7:
        return None  # an end face: laid out flat
    b, c = [(a + 1) % 3, (a + 2) % 3]
    angles, radii, along = [], [], []
    for p in pts:
        d = p - origin
        angles.append(math.atan2(d[c], d[b]))
        radii.append(math.hypot(d[b], d[c]))
        along.append(p[a])
    # Keep one face on one side of the seam.
    if max(angles) - min(angles) > math.pi:
        angles = [x + 2 * math.pi if x < 0 else x for x in angles]
    r = sum(radii) / len(radii)
    return [(s, ang * r) for s, ang in zip(along, angles)]
