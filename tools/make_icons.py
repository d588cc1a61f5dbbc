"""Renders the customisation tiles' item icons from the gun models, one picture per part item.

Run inside Blender (tools/make_art runs it, then tools/pack_icons.py packs the pictures into
data/textures/ItemIcons.png):
    blender -b --factory-startup -t 1 -P tools/make_icons.py -- OUTPUT_FOLDER

Each gun is built with the same scripts that make its .glb (tools/models), so an icon shows the
item exactly as the game does. Per item, only the item's meshes and a little of the gun around
it are shown: the context meshes are cut to a box `reach` metres round the item, so a muzzle
device sits on a stub of barrel and a sight on the top of its slide, and they read as what they
are on the gun. The camera is orthographic and looks from the gun's right side, a little from
above and from the front or rear; it frames the item (or, for `shared_frame` slots, every item
of the slot at once, so two items that differ by a few millimetres show the difference).

Rendering is Cycles on the processor with a fixed seed and sample count, at twice the icon's
size (tools/pack_icons.py scales it down), on a transparent background.
"""
import json
import math
import os
import sys

import bpy
from mathutils import Matrix, Vector

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
sys.path.insert(0, os.path.join(TOOLS, "models"))

import ak  # noqa: E402
import ar  # noqa: E402
import bwmodel as bw  # noqa: E402
import p9  # noqa: E402
import sg  # noqa: E402
import sr  # noqa: E402
from bwmodel import space  # noqa: E402

DATA = os.path.normpath(os.path.join(TOOLS, "..", "data"))
TEXTURES = os.path.join(DATA, "textures")
RENDER_SIZE = 256
SAMPLES = 128
MASK_SAMPLES = 16
EXPOSURE = 0.6

# Directions from the item towards the camera, in the game's frame (+X the gun's right side).
FRONT = (0.62, 0.42, 0.66)   # right, above, ahead of the muzzle: a muzzle device's face shows
REAR = (0.78, 0.42, -0.46)   # right, above, behind: a stock's butt or a sight's back shows
SIDE = (0.92, 0.28, -0.26)   # nearly side on: heights read true
LEFT_FRONT = (-0.62, 0.18, 0.76)  # the AK brake's window and slant face the left and below
ALONG = (0.22, 0.28, -0.93)  # from behind, near the line of sight: a pair of iron sights in line

# gun: [slot]. A slot: its folder under the model root, its items (node names below the folder),
# the meshes shown round them and how far (metres) they reach beyond the item, the view, and:
#   hide          nodes of an item not shown in its picture (a nested slot's other choices)
#   frame_meshes  the meshes that set the framing (default: the item's)
#   shared_frame  one framing for every item of the slot
#   views         an item's own view, where the slot's does not show it
SLOTS = {
    "P9": [
        dict(slot="Sight", items=["Iron", "RedDot"], context=["SlideBody"], reach=0.02, view=REAR),
    ],
    "AK": [
        dict(slot="Muzzle", items=["Brake", "Bare", "Suppressor"], context=["Barrel"], reach=0.04,
             view=LEFT_FRONT),
    ],
    "AR": [
        dict(slot="Handguard", items=["Short", "Long"], context=["Barrel", "UpperReceiver"], reach=0.03,
             view=FRONT),
    ],
    "SR": [
        dict(slot="Sight", items=["Scope", "Iron"], context=["Receiver", "Barrel"], reach=0.03, view=REAR,
             hide={"Scope": ["High"]}, views={"Iron": ALONG}),
        dict(slot="Sight/Scope/Mount", items=["Low", "High"], context=["Receiver"], reach=0.015, view=SIDE,
             shared_frame=True),
    ],
    "SG": [
        dict(slot="Stock", items=["Full", "Pistol grip"], context=["Receiver", "TriggerGuard"], reach=0.03,
             view=REAR),
    ],
}

BUILDERS = {"P9": p9.build, "AK": ak.build, "AR": ar.build, "SR": sr.build, "SG": sg.build}


def icon_name(gun, slot, item):
    """The sprite's name: "Icon_" + gun + the item's path below the gun's model, blanks dropped."""
    parts = [gun] + slot.split("/") + [item]
    return "Icon_" + "_".join(p.replace(" ", "") for p in parts)


def icon_list():
    """(sprite name, gun, item path below the model root) of every icon, in atlas order."""
    out = []
    for gun, slots in SLOTS.items():
        for s in slots:
            for item in s["items"]:
                out.append((icon_name(gun, s["slot"], item), gun, s["slot"] + "/" + item))
    return out


def game_vec(v):
    """A direction of the game's frame in Blender's."""
    return (space.GAME_TO_BLENDER @ Vector((v[0], v[1], v[2], 0.0))).xyz


def node_at(model, path):
    node = model.root
    for name in path.split("/"):
        kids = [n for n in model.nodes.values() if n.parent is node and n.name == name]
        if not kids:
            raise KeyError(f"{model.name}: no node {path}")
        node = kids[0]
    return node


def meshes_below(model, node, hidden=()):
    out = []
    stack = [node]
    while stack:
        n = stack.pop()
        if n.name in hidden:
            continue
        if n.ob.type == "MESH":
            out.append(n.ob)
        stack.extend(c for c in model.nodes.values() if c.parent is n)
    return sorted(out, key=lambda ob: ob.name)


def world_box(objects):
    lo = Vector((math.inf,) * 3)
    hi = Vector((-math.inf,) * 3)
    for ob in objects:
        for corner in ob.bound_box:
            p = ob.matrix_world @ Vector(corner)
            lo = Vector(map(min, lo, p))
            hi = Vector(map(max, hi, p))
    return lo, hi


def world_corners(lo, hi):
    return [Vector((x, y, z)) for x in (lo.x, hi.x) for y in (lo.y, hi.y) for z in (lo.z, hi.z)]


def clip_object(ob, lo, hi):
    """Cuts a context mesh to the box lo..hi (world), so only the piece round the item shows."""
    centre = (lo + hi) / 2
    size = hi - lo
    cutter = bpy.data.objects.new("Clip_" + ob.name, bpy.data.meshes.new("Clip_" + ob.name))
    bpy.context.scene.collection.objects.link(cutter)
    import bmesh
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bm.to_mesh(cutter.data)
    bm.free()
    cutter.matrix_world = Matrix.Translation(centre) @ Matrix.Diagonal((size.x, size.y, size.z, 1.0))
    cutter.hide_render = True
    mod = ob.modifiers.new("clip", "BOOLEAN")
    mod.operation = "INTERSECT"
    mod.solver = "EXACT"
    mod.object = cutter


def setup_scene():
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = SAMPLES
    scene.cycles.use_adaptive_sampling = False
    scene.cycles.use_denoising = False
    scene.cycles.seed = 0
    scene.cycles.max_bounces = 6
    scene.cycles.sample_clamp_indirect = 4.0
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 1
    scene.render.resolution_x = RENDER_SIZE
    scene.render.resolution_y = RENDER_SIZE
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = True
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.image_settings.color_depth = "8"
    scene.render.image_settings.compression = 90
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.look = "None"
    scene.view_settings.exposure = EXPOSURE

    # A studio sky: bright above, darker below, so metal shows a gradient in its reflections.
    world = bpy.data.worlds.new("IconSky")
    scene.world = world
    world.use_nodes = True
    nodes, links = world.node_tree.nodes, world.node_tree.links
    bg = nodes["Background"]
    coord = nodes.new("ShaderNodeTexCoord")
    sep = nodes.new("ShaderNodeSeparateXYZ")
    ramp = nodes.new("ShaderNodeValToRGB")
    links.new(coord.outputs["Generated"], sep.inputs["Vector"])
    links.new(sep.outputs["Z"], ramp.inputs["Fac"])
    ramp.color_ramp.elements[0].position = 0.35
    ramp.color_ramp.elements[0].color = (0.05, 0.05, 0.06, 1.0)
    ramp.color_ramp.elements[1].position = 0.75
    ramp.color_ramp.elements[1].color = (0.85, 0.88, 0.95, 1.0)
    links.new(ramp.outputs["Color"], bg.inputs["Color"])
    bg.inputs["Strength"].default_value = 0.9

    cam_data = bpy.data.cameras.new("IconCamera")
    cam_data.type = "ORTHO"
    cam = bpy.data.objects.new("IconCamera", cam_data)
    scene.collection.objects.link(cam)
    scene.camera = cam
    return cam


def add_lights(view):
    """A key light above and to one side of the camera, a softer fill from the other side, and a
    rim light from behind the item that traces its outline against the dark tile."""
    v = Vector(view).normalized()
    lights = [
        ("Key", (v.x * 0.6 - 0.2, 1.0, v.z * 0.6 + 0.5), 3.2, 8.0),
        ("Fill", (v.x, 0.2, -v.z * 0.4), 1.0, 25.0),
        ("Rim", (-v.x * 0.7, 0.6, -v.z), 3.5, 6.0),
    ]
    obs = []
    for name, d, strength, angle in lights:
        data = bpy.data.lights.new(name, "SUN")
        data.energy = strength
        data.angle = math.radians(angle)
        ob = bpy.data.objects.new(name, data)
        bpy.context.scene.collection.objects.link(ob)
        to_light = game_vec(d).normalized()
        ob.rotation_euler = (-to_light).to_track_quat("-Z", "Y").to_euler()
        obs.append(ob)
    return obs


def aim_camera(cam, view, corners):
    back = game_vec(view).normalized()
    up_hint = game_vec((0.0, 1.0, 0.0))
    right = up_hint.cross(back).normalized()
    up = back.cross(right).normalized()
    xs = [p.dot(right) for p in corners]
    ys = [p.dot(up) for p in corners]
    zs = [p.dot(back) for p in corners]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    extent = max(max(xs) - min(xs), max(ys) - min(ys))
    centre = right * cx + up * cy + back * (max(zs) + 1.0)
    rot = Matrix((right, up, back)).transposed()
    cam.matrix_world = Matrix.Translation(centre) @ rot.to_4x4()
    cam.data.ortho_scale = extent * 1.1
    cam.data.clip_start = 0.01
    cam.data.clip_end = 1.0 + (max(zs) - min(zs)) + 1.0


def render(path, samples):
    scene = bpy.context.scene
    scene.cycles.samples = samples
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


def render_gun(gun, out_dir):
    model = bw.Model(gun, TEXTURES)
    BUILDERS[gun](model)
    cam = setup_scene()
    every = [ob for ob in bpy.context.scene.objects if ob.type == "MESH"]
    for s in SLOTS[gun]:
        slot = node_at(model, s["slot"])
        item_meshes = {}
        for item in s["items"]:
            hidden = s.get("hide", {}).get(item, [])
            item_meshes[item] = meshes_below(model, node_at(model, s["slot"] + "/" + item), hidden)
        lights = {}
        shared = None
        if s.get("shared_frame"):
            frame = [ob for obs in item_meshes.values() for ob in obs
                     if ob.name in s.get("frame_meshes", [ob.name])]
            shared = world_box(frame)
        for item in s["items"]:
            shown = item_meshes[item]
            frame = [ob for ob in shown if ob.name in s.get("frame_meshes", [ob.name])]
            lo, hi = shared or world_box(frame)
            pad = Vector((s["reach"],) * 3)
            context = []
            for name in s["context"]:
                src = bpy.data.objects[name]
                ob = src.copy()
                ob.data = src.data.copy()
                bpy.context.scene.collection.objects.link(ob)
                clip_object(ob, lo - pad, hi + pad)
                context.append(ob)
            for ob in every + context:
                ob.hide_render = ob not in shown and ob not in context
            corners = world_corners(lo, hi)
            for ob in context:
                depsgraph = bpy.context.evaluated_depsgraph_get()
                clipped = ob.evaluated_get(depsgraph)
                if len(clipped.data.vertices):
                    corners += world_corners(*world_box([clipped]))
            view = s.get("views", {}).get(item, s["view"])
            if view not in lights:
                lights[view] = add_lights(view)
            for v, obs in lights.items():
                for ob in obs:
                    ob.hide_render = v != view
            aim_camera(cam, view, corners)
            name = icon_name(gun, s["slot"], item)
            render(os.path.join(out_dir, name + ".png"), SAMPLES)
            # The item's own coverage: the context cut out, so the packer can fade the context.
            for ob in context:
                ob.is_holdout = True
            render(os.path.join(out_dir, name + ".mask.png"), MASK_SAMPLES)
            print(f"{name}: {len(shown)} meshes, {len(context)} context")
            for ob in context:
                cutter = ob.modifiers["clip"].object
                bpy.data.objects.remove(ob)
                bpy.data.objects.remove(cutter)
        for ob in (o for obs in lights.values() for o in obs):
            bpy.data.objects.remove(ob)
    del slot


def main(out_dir, guns):
    os.makedirs(out_dir, exist_ok=True)
    for gun in guns:
        render_gun(gun, out_dir)
    with open(os.path.join(out_dir, "icons.json"), "w", encoding="utf-8") as f:
        json.dump([name for name, g, _ in icon_list() if g in guns], f)


if __name__ == "__main__":
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not args:
        raise SystemExit("make_icons.py: give the output folder after --")
    main(args[0], args[1:] or list(SLOTS))
