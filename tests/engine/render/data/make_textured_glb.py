#!/usr/bin/env python3
"""Writes textured.glb, the glTF binary the render tests read (run from this folder).

Two meshes, two materials, three embedded 2 x 2 PNG images and two nodes:
  mesh "Plate"  one quad facing +Z (glTF frame) with NORMAL, TEXCOORD_0 and TANGENT; its
                image is upright seen from +Z: u runs along +X, v down along -Y
  mesh "Stub"   one triangle with positions and UVs only, and no material
  material "Blued"  base colour factor and map, metallic-roughness map that is also the
                occlusion map (strength 0.8), normal map (scale 0.5), emissive factor
  material "Spare"  factors only
  node "Body"   mesh Plate, translation (0.1, 0.2, 0.3), a quarter turn about +Y
  node "Knob"   child of Body, mesh Stub, a matrix moving it by (1, 0, 0)
"""
import json
import struct
import zlib


def png(pixels, size=2):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(sum(pixels[y * size:(y + 1) * size], ())) for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


binary = bytearray()
views = []


def add(data, target=None):
    while len(binary) % 4:
        binary.append(0)
    view = {"buffer": 0, "byteOffset": len(binary), "byteLength": len(data)}
    if target:
        view["target"] = target
    binary.extend(data)
    views.append(view)
    return len(views) - 1


def floats(values):
    return struct.pack("<%df" % len(values), *values)


accessors = []


def accessor(view, kind, count, component=5126, **extra):
    accessors.append(dict(bufferView=view, componentType=component, count=count, type=kind, **extra))
    return len(accessors) - 1


# Plate: corners top-left, top-right, bottom-right, bottom-left as seen from +Z.
plate_pos = [-0.5, 0.5, 0, 0.5, 0.5, 0, 0.5, -0.5, 0, -0.5, -0.5, 0]
plate = {
    "POSITION": accessor(add(floats(plate_pos), 34962), "VEC3", 4, min=[-0.5, -0.5, 0], max=[0.5, 0.5, 0]),
    "NORMAL": accessor(add(floats([0, 0, 1] * 4), 34962), "VEC3", 4),
    "TEXCOORD_0": accessor(add(floats([0, 0, 1, 0, 1, 1, 0, 1]), 34962), "VEC2", 4),
    "TANGENT": accessor(add(floats([1, 0, 0, 1] * 4), 34962), "VEC4", 4),
}
# Counter-clockwise seen from +Z, glTF's front.
plate_idx = accessor(add(struct.pack("<6H", 0, 3, 2, 0, 2, 1), 34963), "SCALAR", 6, component=5123)
stub = {
    "POSITION": accessor(add(floats([0, 0, 0, 1, 0, 0, 0, 1, 0]), 34962), "VEC3", 3, min=[0, 0, 0], max=[1, 1, 0]),
    "TEXCOORD_0": accessor(add(floats([0, 1, 1, 1, 0, 0]), 34962), "VEC2", 3),
}

images = [
    png([(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)]),  # base colour
    png([(200, 100, 50, 255)] * 4),                                                      # occlusion, roughness, metallic
    png([(128, 128, 255, 255)] * 4),                                                     # flat normals
]
image_entries = [{"name": n, "mimeType": "image/png", "bufferView": add(data)}
                 for n, data in zip(["Blued_BaseColor", "Blued_ORM", "Blued_Normal"], images)]

doc = {
    "asset": {"version": "2.0"},
    "scene": 0,
    "scenes": [{"nodes": [0]}],
    "nodes": [
        {"name": "Body", "mesh": 0, "translation": [0.1, 0.2, 0.3], "rotation": [0, 0.70710678, 0, 0.70710678],
         "children": [1]},
        {"name": "Knob", "mesh": 1, "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1]},
    ],
    "meshes": [
        {"name": "Plate", "primitives": [{"attributes": plate, "indices": plate_idx, "material": 0}]},
        {"name": "Stub", "primitives": [{"attributes": stub}]},
    ],
    "materials": [
        {"name": "Blued",
         "pbrMetallicRoughness": {"baseColorFactor": [0.05, 0.05, 0.06, 1], "baseColorTexture": {"index": 0},
                                  "metallicFactor": 1, "roughnessFactor": 0.35,
                                  "metallicRoughnessTexture": {"index": 1}},
         "occlusionTexture": {"index": 1, "strength": 0.8},
         "normalTexture": {"index": 2, "scale": 0.5},
         "emissiveFactor": [0.1, 0, 0]},
        {"name": "Spare", "pbrMetallicRoughness": {"metallicFactor": 0, "roughnessFactor": 0.6}},
    ],
    "samplers": [{"magFilter": 9728, "minFilter": 9728, "wrapS": 33071, "wrapT": 33071}],
    "textures": [{"source": 0, "sampler": 0}, {"source": 1}, {"source": 2}],
    "images": image_entries,
    "accessors": accessors,
    "bufferViews": views,
}
while len(binary) % 4:
    binary.append(0)
doc["buffers"] = [{"byteLength": len(binary)}]
text = json.dumps(doc, separators=(",", ":")).encode()
text += b" " * (-len(text) % 4)
glb = (struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + 8 + len(binary)) +
       struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(binary), b"BIN\x00") + bytes(binary))
with open("textured.glb", "wb") as f:
    f.write(glb)
