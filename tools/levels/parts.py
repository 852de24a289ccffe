"""Scene-building helpers shared by the level generator and the level looks: colours,
mesh renderers and scene objects as the engine's scene JSON spells them."""


def rgba(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [alpha]


def mesh(kind, colour, texture=None, tiling=None):
    """`tiling`: times the texture repeats across the mesh (u, v); once when None."""
    material = {"color": rgba(colour)}
    if texture:
        material["texture"] = texture
    if tiling:
        material["tiling"] = [round(v, 3) for v in tiling]
    return {"type": "MeshRenderer", "mesh": kind, "material": material}


def obj(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 3) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def shape(name, kind, colour, texture=None, position=(0, 0, 0), rotation=None, scale=(1, 1, 1),
          tiling=None, **extra):
    """A purely visual part: a mesh with no collider."""
    return obj(name, position, rotation, scale, [mesh(kind, colour, texture, tiling)], **extra)
