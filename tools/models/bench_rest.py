"""A shooting-bench front rest: a painted cast base, a steel post with its locking knob and a
U-shaped oak cradle that a long gun's fore-end lies in. Its origin is on the bench top under
the middle of the cradle's floor, which stands CONTACT above it (a pump shotgun's fore-end
rests there: data/scenes/bench_SG.json); the cradle opens along +Z, the bore's direction.
"""
import bwmodel as bw

CONTACT = 0.1195     # the cradle floor above the bench top
CRADLE = (0.064, 0.028, 0.045)   # width across the bore, height, length along it
PAINT, STEEL, OAK = "Bench_Paint", "Bench_Steel", "Bench_Oak"


def rest():
    base = bw.prism(bw.rounded_rect(0.11, 0.14, 0.02, 6), PAINT, plane="zx", depth=0.014, offset=0.007)
    # The boss stands in the base rather than fused to it: a bevel round the seam of a fused
    # cylinder leaves patches without a material.
    boss = bw.cylinder(0.022, 0.021, PAINT, axis="y", center=(0.0, 0.0235, 0.0), segments=48)
    post = bw.cylinder(0.011, CONTACT - 0.03, STEEL, axis="y", center=(0.0, (CONTACT - 0.03) / 2 + 0.02, 0.0),
                       segments=48)
    collar = bw.cylinder(0.017, 0.014, PAINT, axis="y", center=(0.0, CONTACT - 0.045, 0.0), segments=48)
    knob = bw.lathe([(0.0, 0.0), (0.007, 0.0), (0.007, 0.012), (0.0095, 0.014), (0.0095, 0.026), (0.0, 0.028)], STEEL,
                    axis="x", origin=(0.016, CONTACT - 0.045, 0.0), segments=32)
    w, h, l = CRADLE
    floor = CONTACT - 0.012
    cradle = bw.box((w, 0.012 + h, l), OAK, center=(0.0, floor + (0.012 + h) / 2, 0.0))
    cradle = cradle.cut(bw.prism(bw.rounded_rect(w - 0.016, 2 * h, 0.008, 4, center=(0.0, CONTACT + h)), OAK,
                                 plane="xy", depth=l + 0.01))
    return base.join(boss, collar, post.fuse(knob), cradle)


def build(model):
    bw.define_finish(PAINT, "PaintedSteel", tile=(0.5, 0.5))
    bw.define_finish(STEEL, "Parkerized", tile=(0.2, 0.2))
    bw.define_finish(OAK, "OakBlock", tile=(1.0, 0.5))
    model.mesh("Rest", model.root, rest(), [PAINT, STEEL, OAK], bevel=0.0015)
