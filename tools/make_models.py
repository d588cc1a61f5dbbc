"""Builds every model of the game in Blender and writes it to data/meshes as a glTF binary.

Run inside Blender (tools/make_art runs it): blender -b --factory-startup -t 1 -P tools/make_models.py
(one thread, so that vertex normals are summed in the same order and the files come out the same).
Optional arguments after "--": the names of the models to build (default: all of them).
The surface textures must exist first (tools/make_surfaces.py): they are embedded in the files.
"""
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
sys.path.insert(0, os.path.join(TOOLS, "models"))

import ak  # noqa: E402
import ar  # noqa: E402
import bwmodel as bw  # noqa: E402
import bench_rest  # noqa: E402
import carbine  # noqa: E402
import cartridges  # noqa: E402
import hands  # noqa: E402
import sg  # noqa: E402
import sr  # noqa: E402
import p9  # noqa: E402
import target  # noqa: E402
import workshop  # noqa: E402

DATA = os.path.normpath(os.path.join(TOOLS, "..", "data"))
TEXTURES = os.path.join(DATA, "textures")
MESHES = os.path.join(DATA, "meshes")

MODELS = {
    "AK": ak.build,
    "AR": ar.build,
    "Carbine": carbine.build,
    "Cartridge556": cartridges.build,
    "Cartridge9mm": lambda model: cartridges.build(model, cartridges.C9),
    "Cartridge762x39": lambda model: cartridges.build(model, cartridges.C762x39),
    "P9": p9.build,
    "Workshop": workshop.build,
    "SR": sr.build,
    "Cartridge762": lambda model: cartridges.build(model, cartridges.C762),
    "SG": sg.build,
    "Shell12": cartridges.build_shell,
    "BenchRest": bench_rest.build,
    "HandLong": hands.build_long,
    "HandPistol": hands.build_pistol,
    "Target": target.build,
}


def main(names):
    os.makedirs(MESHES, exist_ok=True)
    for name in names:
        model = bw.Model(name, TEXTURES)
        MODELS[name](model)
        path = os.path.join(MESHES, name + ".glb")
        model.export(path)
        counts = model.triangle_counts()
        print(f"{name}.glb: {sum(counts.values())} triangles")
        for part, n in counts.items():
            print(f"  {part}: {n}")


if __name__ == "__main__":
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    main(args or list(MODELS))
