"""bwmodel: the shared modelling library that builds the game's guns, cartridges and rooms in
Blender from real-world dimensions and exports them as glTF 2.0 binaries.

Run inside Blender's own Python (blender -b --factory-startup -P tools/make_models.py). The
pieces: space (the game's axes in Blender), solids (primitives, profiles, lofts, booleans),
shapes (cross-sections, grips and rails that several guns share), materials (finishes from
the surface textures) and model (the node tree, bevels, texture coordinates, shading and the
export). All lengths are metres in the game's frame.
"""
from .materials import define as define_finish  # noqa: F401
from .model import Model  # noqa: F401
from .solids import (arc, box, circle, cylinder, lathe, loft, prism, rounded_rect,  # noqa: F401
                     section_xy, tube_along, uv_cylinder, UV_BOX)
from .shapes import picatinny_rail, rail_top, raked_grip, superellipse  # noqa: F401
