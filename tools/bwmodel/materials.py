"""Physically based materials for the glTF export, from the surface textures in data/textures.

A Finish names the game's material (the name in data/materials and in the .glb), the surface
whose maps it uses (make_surfaces.py writes <Surface>_BaseColor, _ORM and _Normal), and how
many metres one repeat of the maps covers along U and V. The exporter writes each as a glTF
metallic-roughness material with its images embedded: base colour (sRGB), metallic and
roughness from the ORM map's blue and green, occlusion from its red, and the normal map.
"""
import os

import bpy

_FINISHES = {}


class Finish:
    def __init__(self, name, surface, tile=(0.25, 0.25), normal_strength=1.0):
        self.name = name
        self.surface = surface
        self.tile = tile
        self.normal_strength = normal_strength


def define(name, surface, tile=(0.25, 0.25), normal_strength=1.0):
    """Declares a finish once; later calls with the same name return the first."""
    if name not in _FINISHES:
        _FINISHES[name] = Finish(name, surface, tile, normal_strength)
    return _FINISHES[name]


def finish(name):
    return _FINISHES[name]


def _image(folder, filename, colour):
    path = os.path.join(folder, filename)
    if not os.path.exists(path):
        return None
    image = bpy.data.images.get(filename)
    if image is None:
        image = bpy.data.images.load(path)
        image.colorspace_settings.name = "sRGB" if colour else "Non-Color"
    return image


def _occlusion_group():
    group = bpy.data.node_groups.get("glTF Material Output")
    if group is None:
        group = bpy.data.node_groups.new("glTF Material Output", "ShaderNodeTree")
        group.inputs.new("NodeSocketFloat", "Occlusion")
    return group


def blender_material(name, textures_folder):
    """The Blender material of a declared finish, made on first use."""
    existing = bpy.data.materials.get(name)
    if existing is not None:
        return existing
    f = _FINISHES[name]
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    mat.use_backface_culling = True
    nodes, links = mat.node_tree.nodes, mat.node_tree.links
    bsdf = nodes["Principled BSDF"]
    base = _image(textures_folder, f.surface + "_BaseColor.png", True)
    if base is None:
        raise FileNotFoundError(f"{f.surface}_BaseColor.png: run make_surfaces.py first")

    def texture(image):
        node = nodes.new("ShaderNodeTexImage")
        node.image = image
        return node.outputs["Color"]

    links.new(texture(base), bsdf.inputs["Base Color"])
    orm = _image(textures_folder, f.surface + "_ORM.png", False)
    if orm is not None:
        sep = nodes.new("ShaderNodeSeparateColor")
        links.new(texture(orm), sep.inputs["Color"])
        links.new(sep.outputs["Green"], bsdf.inputs["Roughness"])
        links.new(sep.outputs["Blue"], bsdf.inputs["Metallic"])
        out = nodes.new("ShaderNodeGroup")
        out.node_tree = _occlusion_group()
        links.new(sep.outputs["Red"], out.inputs["Occlusion"])
    normal = _image(textures_folder, f.surface + "_Normal.png", False)
    if normal is not None:
        nm = nodes.new("ShaderNodeNormalMap")
        nm.inputs["Strength"].default_value = f.normal_strength
        links.new(texture(normal), nm.inputs["Color"])
        links.new(nm.outputs["Normal"], bsdf.inputs["Normal"])
    return mat
