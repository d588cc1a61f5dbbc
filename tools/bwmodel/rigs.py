"""Node trees that the gun templates share, so that every magazine gun's model lays out its
magazine the same way (content-guide's standard tree):

    MagazineHolder (at the magazine's top) ─ MagHandle ─ Magazine (the meshes, the round)
                                           └ MagButton (the release, at its own pivot)
"""


def magazine_nodes(model, gun, holder, button_pivot):
    """The magazine's nodes under `gun`: the holder at `holder` (the magazine's top, in the
    model's frame) and the release at `button_pivot` (also in the model's frame). Returns the
    Magazine node and the MagButton node, for their meshes."""
    holder_node = model.node("MagazineHolder", gun, position=holder)
    handle = model.node("MagHandle", holder_node)
    magazine = model.node("Magazine", handle)
    button = model.node("MagButton", holder_node, position=tuple(p - h for p, h in zip(button_pivot, holder)))
    return magazine, button
