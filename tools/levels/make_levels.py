#!/usr/bin/env python3
"""Writes Magpile's campaign: the junk templates under assets/templates/junk/, the level
scenes under assets/levels/ and the build order in assets/build.json.

Run from the repository root: python3 tools/levels/make_levels.py
The output is committed, so the game never needs Python. Every junk field is laid out from
a seeded random generator, so a rerun writes the same files.

Layout conventions (metres, degrees; Y up, Z forward, yaw turns Z toward X):
- The crane stands at the origin. Its home yaw points at the shredder, toward the camera;
  the junk field lies beyond it, away from the camera, where the swing ends.
- The camera looks along yaw CAMERA_YAW, the direction from the trailer's lookout point
  (33, 10, -46) toward the yard, so the fly-over shows the yard too.
"""
import json
import math
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else "assets"
CAMERA_YAW = -35.0
HOME_YAW = CAMERA_YAW + 180.0  # the shredder side, toward the camera
BOOM_HEIGHT = 5.0  # the sub transform's height above the crane's base
BOOM_LENGTH = 10.0  # from the sub transform to the magnet


def rgba(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [alpha]


def mesh(kind, colour, texture=None):
    material = {"color": rgba(colour)}
    if texture:
        material["texture"] = texture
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
          **extra):
    """A purely visual part: a mesh with no collider."""
    return obj(name, position, rotation, scale, [mesh(kind, colour, texture)], **extra)


def yaw_point(yaw, radius, height=0.0, centre=(0.0, 0.0)):
    a = math.radians(yaw)
    return [centre[0] + math.sin(a) * radius, height, centre[1] + math.cos(a) * radius]


def forward(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


# ---------------------------------------------------------------------------------------
# Junk kinds. Each template is one item: a collider, a mesh, and scrJunk. `size` is the
# collider's full size in metres (the template's scale is 1, so copies can be scaled).

JUNK_KINDS = {
    # name: look, collider, tuning
    "can": dict(mesh="Cylinder", colour="#C8C02E", texture="metal", scale=[0.6, 0.42, 0.6],
                collider=("Cylinder", 0.5, 2.0), weight=0.5, point=1, hold=1.1),
    "tyre": dict(mesh="Torus", colour="#3A3A3C", texture="rubber", scale=[1.5, 1.5, 1.5],
                 collider=("Cylinder", 0.5, 0.4), weight=1, point=2, hold=1.4),
    "crate": dict(mesh="Box", colour="#D8B27A", texture="wood", scale=[1.2, 1.2, 1.2],
                  collider=("Box",), weight=1.5, point=3, hold=1.6),
    "barrel": dict(mesh="Cylinder", colour="#2E63B8", texture="rust", scale=[1.0, 0.7, 1.0],
                   collider=("Cylinder", 0.5, 2.0), weight=2, point=4, hold=1.6),
    "cardoor": dict(mesh="Box", colour="#C0392B", texture="paint", scale=[1.7, 0.16, 1.2],
                    collider=("Box",), weight=1, point=3, hold=1.7),
    "fridge": dict(mesh="Box", colour="#ECEFF1", texture="paint", scale=[1.1, 2.0, 1.0],
                   collider=("Box",), weight=3, point=6, hold=2.0),
    "engine": dict(mesh="Box", colour="#55595E", texture="metal", scale=[1.4, 1.0, 1.0],
                   collider=("Box",), weight=4, point=9, hold=1.8),
}
# Items half sunk in the dirt: their static mesh gives way to the loose model once pulled.
STATIC_KINDS = {"fridge_stuck": "fridge", "engine_stuck": "engine"}


def junk_collider(kind):
    c = kind["collider"]
    if c[0] == "Box":
        return {"type": "BoxCollider"}
    return {"type": "CylinderCollider", "radius": c[1], "height": c[2]}


def junk_template(name, kind, static=False):
    tune = {"type": "scrJunk", "myWeight": kind["weight"], "myPoint": kind["point"],
            "maxHoldDistance": kind["hold"], "gasCost": 0.1}
    parts = []
    if name == "engine":
        # a block with a cylinder head and a pulley, so it reads as an engine
        parts = [shape("Head", "Box", "#3E4246", "metal", (0, 0.6, 0), scale=(0.8, 0.3, 0.7)),
                 shape("Pulley", "Cylinder", "#202224", "rubber", (0.55, 0, 0), (0, 0, 90),
                       (0.5, 0.06, 0.5))]
    if name == "barrel":
        parts = [shape("Hoop", "Torus", "#1B1B1B", "metal", (0, 0.45, 0), scale=(1.05, 0.5, 1.05))]
    if name == "fridge":
        parts = [shape("Handle", "Box", "#7A7F85", "metal", (0.42, 0.1, -0.5),
                       scale=(0.06, 0.4, 0.06))]
    if name == "cardoor":
        parts = [shape("Window", "Box", "#5D7B8C", None, (0, 0.55, -0.25), scale=(0.8, 0.3, 0.4))]
    components = [junk_collider(kind), mesh(kind["mesh"], kind["colour"], kind["texture"]), tune]
    if static:
        tune["isStatic"] = True
        # the stuck look: dull and darker; the loose model (child 0) waits hidden
        stuck = mesh(kind["mesh"], "#6B5A48", "rust")
        components[1] = stuck
        loose = obj("Loose", active=False,
                    components=[mesh(kind["mesh"], kind["colour"], kind["texture"])],
                    children=parts)
        return obj(name, None, None, kind["scale"], components, [loose], tag="Junk")
    return obj(name, None, None, kind["scale"], components, parts or None, tag="Junk")


def write_json(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def write_templates():
    for name, kind in JUNK_KINDS.items():
        write_json(f"templates/junk/{name}.json", junk_template(name, kind))
    for name, base in STATIC_KINDS.items():
        write_json(f"templates/junk/{name}.json", junk_template(base, JUNK_KINDS[base], True) | {"name": name})


def junk_height(kind_name):
    base = STATIC_KINDS.get(kind_name, kind_name)
    kind = JUNK_KINDS[base]
    sy = kind["scale"][1]
    if kind["collider"][0] == "Cylinder":
        return kind["collider"][2] * sy
    return sy


def junk_copy(index, kind_name, position, yaw, sunk=0.0):
    y = junk_height(kind_name) / 2 - sunk
    p = [position[0], y + position[1], position[2]]
    return {"template": f"templates/junk/{kind_name}", "name": f"{kind_name.capitalize()}{index:03d}",
            "position": [round(v, 3) for v in p], "rotation": [0, round(yaw, 1), 0]}


# ---------------------------------------------------------------------------------------
# The yard around the machine: ground, fences, lights, camera, props.

def camera(position, fov=60):
    return obj("Main Camera", position, [46, CAMERA_YAW, 0], None,
               [{"type": "Camera", "fieldOfView": fov, "backgroundColor": rgba("#9CC3E0"),
                 "farClipPlane": 300}], tag="MainCamera")


def sun():
    return obj("Sun", (0, 20, 0), [50, 20, 0], None,
               [{"type": "Light", "intensity": 1.05, "shadowDistance": 70,
                 "ambientColor": rgba("#7C8494")}])


def ground(extent=60, tile=10):
    tiles = []
    n = extent // tile
    for i in range(-n, n):
        for j in range(-n, n):
            tex = "ground"
            tiles.append(shape(f"Tile{i + n:02d}_{j + n:02d}", "Plane", "#FFFFFF", tex,
                               ((i + 0.5) * tile, 0, (j + 0.5) * tile), scale=(tile / 10, 1, tile / 10)))
    floor = obj("Floor", (0, -0.5, 0), None, (extent * 2, 1, extent * 2), [{"type": "BoxCollider"}])
    return obj("Ground", children=[floor] + tiles)


def fence(centre, half, height=1.6):
    """A low wooden fence around the yard; visual only."""
    parts = []
    cx, cz = centre
    for side, (dx, dz, sx, sz) in enumerate([(0, half, 2 * half, 0.15), (0, -half, 2 * half, 0.15),
                                             (half, 0, 0.15, 2 * half), (-half, 0, 0.15, 2 * half)]):
        parts.append(shape(f"Side{side}", "Box", "#B08A5A", "wood", (cx + dx, height / 2, cz + dz),
                           scale=(sx, height, sz)))
    return obj("Fence", children=parts)


def scenery(rng, yard_radius):
    """Scrap heaps, containers and lamp posts outside the crane's reach; visual only."""
    parts = []
    colours = ["#8E3B2E", "#2F6D8E", "#4E7A3A", "#9C7A2B"]
    for i in range(6):
        yaw = HOME_YAW + 70 + i * 40
        p = yaw_point(yaw, yard_radius + rng.uniform(2, 6))
        parts.append(shape(f"Container{i}", "Box", colours[i % 4], "rust", (p[0], 1.3, p[2]),
                           (0, yaw + 90, 0), (6, 2.6, 2.4)))
    for i in range(5):
        yaw = HOME_YAW + 95 + i * 45
        p = yaw_point(yaw, yard_radius + 10)
        parts.append(shape(f"Heap{i}", "Sphere", "#6E5842", "rust", (p[0], 0.4, p[2]),
                           scale=(6 + i % 3, 3.5, 5)))
    for i in range(3):
        p = yaw_point(CAMERA_YAW - 50 + i * 50, 22)
        parts.append(obj(f"Lamp{i}", children=[
            shape("Post", "Cylinder", "#4A4D52", "metal", (p[0], 3, p[2]), scale=(0.2, 3, 0.2)),
            shape("Head", "Box", "#FFE9A8", None, (p[0], 6.1, p[2]), scale=(0.8, 0.25, 0.5))]))
    return obj("Scenery", children=parts)


def props(base):
    """The character with its Win / Lose reactions, rotating decor and the gold conveyor."""
    bx, bz = base
    worker = obj("Worker", (bx, 0, bz), (0, CAMERA_YAW + 180, 0), None, [
        {"type": "Animator", "controller": "worker", "motions": [
            {"parameter": "Win", "kind": "pulse", "pulseScale": 1.35, "pulseDuration": 0.5},
            {"parameter": "Lose", "kind": "pulse", "pulseScale": 0.75, "pulseDuration": 0.6}]},
        {"type": "scrPlayer", "anim": "@Props/Worker"}], [
        shape("Body", "Capsule", "#F07F1A", None, (0, 0.9, 0), scale=(0.55, 0.45, 0.4)),
        shape("Head", "Sphere", "#E7B48C", None, (0, 1.62, 0), scale=(0.34, 0.34, 0.34)),
        shape("Helmet", "Sphere", "#F5D020", None, (0, 1.74, 0), scale=(0.38, 0.2, 0.38)),
        shape("Vest", "Box", "#D6E63A", "stripes", (0, 1.0, 0.17), scale=(0.5, 0.4, 0.08))])
    fx, fz = bx - 3, bz + 2
    windmill = obj("Windmill", children=[
        shape("Mast", "Cylinder", "#8A8F96", "metal", (fx, 2.5, fz), scale=(0.18, 2.5, 0.18)),
        obj("Rotor", (fx, 5.1, fz), (0, CAMERA_YAW, 0), None,
            [{"type": "Rotate", "speed": 1, "eulerAngles": [0, 0, 90]}],
            [shape(f"Blade{k}", "Box", "#E6E6E6", None, (0, 0, 0), (0, 0, k * 120), (0.18, 2.0, 0.05))
             for k in range(3)])])
    beacon = obj("Beacon", (bx + 1.5, 0, bz + 0.5), None, None, None, [
        shape("Pole", "Cylinder", "#3C3F44", "metal", (0, 1, 0), scale=(0.1, 1, 0.1)),
        obj("Light", (0, 2.1, 0), None, (0.5, 0.2, 0.2), [{"type": "Rotate", "speed": 2, "eulerAngles": [0, 90, 0]},
                                                      mesh("Box", "#FF8A00")])])
    # the conveyor: a band along world x carrying gold nuggets into a bin
    cx, cz = bx + 4, bz - 3
    gold = [obj(f"Gold{k}", (cx - 2.4 + k * 1.2, 1.0, cz), None, (0.35, 0.25, 0.35),
                [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.5},
                 mesh("Box", "#F2C230", "metal")], tag="gold") for k in range(4)]
    band = obj("Band", (cx, 0.6, cz), None, (7, 0.3, 1.2),
               [{"type": "BoxCollider"}, {"type": "conveyorBand", "speed": 0.4},
                mesh("Box", "#FFFFFF", "belt")])
    legs = [shape(f"Leg{k}", "Box", "#45484D", "metal", (cx - 3 + k * 3, 0.22, cz), scale=(0.2, 0.45, 1.0))
            for k in range(3)]
    bin_ = shape("Bin", "Box", "#3F6E3A", "rust", (cx + 4.3, 0.5, cz), scale=(1.4, 1, 1.6))
    conveyor = obj("Conveyor", children=[band, bin_] + legs + gold)
    return obj("Props", children=[worker, windmill, beacon, conveyor])


def end_events(centre):
    x, z = centre
    win = obj("WinFlags", (x, 0, z), None, None, None, [
        shape(f"Flag{k}", "Box", c, None, (k * 1.2 - 1.8, 3.0, 0), scale=(0.9, 0.6, 0.05))
        for k, c in enumerate(["#2ECC71", "#F1C40F", "#3498DB", "#E74C3C"])] + [
        shape("Line", "Box", "#EEEEEE", None, (0, 3.35, 0), scale=(5, 0.04, 0.04))], active=False)
    lose = obj("LoseSmoke", (x, 0, z), None, None, [{"type": "ParticleSystem", "burstCount": 40,
                                                   "duration": 2, "color": rgba("#555555")}], [
        shape(f"Puff{k}", "Sphere", "#6F6F6F", None, (k * 0.7 - 1, 2.6 + k * 0.4, 0),
              scale=(1.2 + k * 0.2,) * 3) for k in range(4)], active=False)
    return win, lose


# ---------------------------------------------------------------------------------------
# The shredder and what it feeds: scrap belt, rack, coins, money hole, money texts.

def shredder_block(home):
    """Everything around the shredder at the crane's home; `home` is the drop point (x, z)."""
    hx, hz = home
    fwd = forward(HOME_YAW)
    side = (fwd[1], -fwd[0])  # to the right when looking from the crane toward the shredder
    rollers = [shape(f"Roller{k}", "Cylinder", "#5A5F66", "metal", (0.0, 2.05, (k - 0.5) * 0.9),
                     (0, 0, 90), (0.7, 1.2, 0.7)) for k in range(2)]
    teeth = [shape(f"Teeth{k}", "Box", "#B0B4B8", "metal", (0, 2.05, (k - 0.5) * 0.9), scale=(2.5, 0.08, 0.75))
             for k in range(2)]
    shredder = obj("Shredder", (hx, 0, hz), (0, HOME_YAW, 0), None, [
        {"type": "Animator", "controller": "shredder", "motions": [
            {"parameter": "Speed", "kind": "spin", "target": "@Shredder/Roller0", "axis": [0, 1, 0],
             "degreesPerSecond": 400},
            {"parameter": "Speed", "kind": "spin", "target": "@Shredder/Roller1", "axis": [0, 1, 0],
             "degreesPerSecond": -400}]},
        {"type": "BoxCollider", "center": [0, 1.0, 0], "size": [3.2, 2.0, 3.2]}], [
        shape("Body", "Box", "#C9782E", "rust", (0, 1.0, 0), scale=(3.2, 2.0, 3.2)),
        shape("HopperL", "Box", "#E0A030", "stripes", (-1.55, 2.5, 0), (0, 0, -20), (0.2, 1.2, 3.2)),
        shape("HopperR", "Box", "#E0A030", "stripes", (1.55, 2.5, 0), (0, 0, 20), (0.2, 1.2, 3.2)),
        shape("HopperF", "Box", "#E0A030", "stripes", (0, 2.5, 1.55), (20, 0, 0), (3.2, 1.2, 0.2)),
        shape("HopperB", "Box", "#E0A030", "stripes", (0, 2.5, -1.55), (-20, 0, 0), (3.2, 1.2, 0.2)),
        shape("Motor", "Box", "#3C6E9C", "metal", (2.0, 0.7, 0), scale=(0.8, 1.0, 1.4))] + rollers + teeth)
    end_point = obj("EndPoint", (hx, 0.8, hz))
    second_end = obj("SecondEndPoint", (hx, 3.4, hz))
    effect = obj("ShredderEffect", (hx, 2.6, hz), None, None,
                 [{"type": "ParticleSystem", "burstCount": 25, "duration": 0.6, "color": rgba("#C9A27A")}],
                 [shape(f"Chip{k}", "Box", "#8B6B4A", "rust", (math.cos(k) * 0.8, 0.3 + 0.2 * (k % 3),
                                                              math.sin(k) * 0.8), (k * 30, k * 50, 0),
                        (0.2, 0.2, 0.2)) for k in range(6)], active=False)
    # belts run from the shredder's side out to the rack, two legs side by side
    out0 = (hx + side[0] * 2.2, hz + side[1] * 2.2)
    belts, points = [], []
    for b in range(2):
        off = (b - 0.5) * 0.8
        pts = []
        for k in range(4):
            d = 2.2 + k * 1.6
            px = hx + side[0] * d + fwd[0] * off
            pz = hz + side[1] * d + fwd[1] * off
            pts.append(obj(f"B{b}P{k}", (px, 0.75, pz)))
        points += pts
        belts.append({"itemMoveDestinations": [f"@Belts/B{b}P{k}" for k in range(4)]})
    belt_mid = (hx + side[0] * 4.6, hz + side[1] * 4.6)
    belt_yaw = math.degrees(math.atan2(side[0], side[1]))
    belt_mesh = obj("BeltMesh", (belt_mid[0], 0.45, belt_mid[1]), (0, belt_yaw, 0), (2.2, 0.3, 5.4),
                    [mesh("Box", "#FFFFFF", "belt")])
    rack_at = (hx + side[0] * 9.2, hz + side[1] * 9.2)
    slots = []
    for k in range(12):
        col, row = k % 4, k // 4
        slots.append(obj(f"Slot{k:02d}", ((col - 1.5) * 0.7, 0.35 + row * 0.32, 0), None, (0.6, 0.26, 1.0),
                         [mesh("Box", "#B7BCC2", "metal")], active=False))
    rack = obj("Rack", (rack_at[0], 0.1, rack_at[1]), (0, belt_yaw + 90, 0), None, None, slots + [
        shape("Shelf", "Box", "#6D4C33", "wood", (0, 0.1, 0), scale=(3.2, 0.2, 1.2))])
    bar = obj("BarTemplate", (out0[0], 0.9, out0[1]), None, (0.6, 0.25, 1.0), [mesh("Box", "#B7BCC2", "metal")],
              active=False)
    belt_block = [obj("Belts", children=points), belt_mesh, rack, bar,
                  obj("ScrapBelt", components=[{"type": "scrScrapBarCreator", "scrapCost": 1, "ticker": 0.4,
                                                "itemMoveDuration": 2, "beltTextureSpeed": 0.6,
                                                "scrapBarTemp": "@BarTemplate", "slotParent": "@Rack",
                                                "beltMaterial": "@BeltMesh", "beltTransforms": belts}])]
    # coins pop out at the shredder's other side and roll into the money hole
    other = (hx - side[0] * 3.0, hz - side[1] * 3.0)
    hole_at = (hx - side[0] * 5.0 - fwd[0] * 1.0, hz - side[1] * 5.0 - fwd[1] * 1.0)
    coin_spawn = obj("CoinSpawn", (other[0], 2.2, other[1]))
    hole = obj("Hole", (hole_at[0], 0, hole_at[1]), None, None, [
        {"type": "scrHole", "spawnRate": 5, "spawnObject": "@BonusTemplate", "specialSpawnPoint": "@BonusPoint"}], [
        shape("Pit", "Cylinder", "#1E1A16", None, (0, 0.02, 0), scale=(2.2, 0.02, 2.2)),
        shape("Rim", "Torus", "#F2C230", "metal", (0, 0.05, 0), scale=(2.4, 0.6, 2.4))])
    bonus_point = obj("BonusPoint", (hole_at[0] - side[0] * 1.6, 0.4, hole_at[1] - side[1] * 1.6))
    bonus = obj("BonusTemplate", (hole_at[0], 0.4, hole_at[1]), None, (0.6, 0.35, 0.3),
                [mesh("Box", "#F5C518", "metal")], active=False)
    canvas = obj("ShredderCanvas", (hx, 0, hz), None, None, [
        {"type": "Canvas", "worldSpace": True, "referenceWidth": 400, "referenceHeight": 200},
        {"type": "scrShredderCanvas", "textSpawnPointParent": "@ShredderCanvas/TextPoints",
         "moneyText": "@ShredderCanvas/MoneyText"}], [
        obj("TextPoints", children=[obj(f"T{k}", ((k - 1) * 1.2, 4.6 + (k % 2) * 0.5, 0)) for k in range(3)]),
        obj("MoneyText", (0, 4.6, 0), (0, CAMERA_YAW, 0), (0.02, 0.02, 0.02), [
            {"type": "RectTransform", "sizeDelta": [300, 80]},
            {"type": "Text", "text": "+$", "fontSize": 64, "alignment": "Center",
             "color": rgba("#FFE14D")}], active=False)])
    device = obj("MoneyDevice", (hx + fwd[0] * 2.6 - side[0] * 1.6, 0, hz + fwd[1] * 2.6 - side[1] * 1.6),
                 (0, CAMERA_YAW + 180, 0), None, None, [
        shape("Stand", "Box", "#2E3A46", "metal", (0, 0.8, 0), scale=(1.0, 1.6, 0.5)),
        shape("Screen", "Box", "#1D3B2A", None, (0, 1.25, -0.26), scale=(0.8, 0.45, 0.02)),
        obj("Display", (0, 1.25, -0.28), (0, 180, 0), (0.004, 0.004, 0.004), [
            {"type": "Canvas", "worldSpace": True, "referenceWidth": 200, "referenceHeight": 110}], [
            obj("Text", components=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                                    {"type": "Text", "text": "x1", "fontSize": 72, "alignment": "Center",
                                     "color": rgba("#76E3A0")}])])])
    return [shredder, end_point, second_end, effect] + belt_block + [coin_spawn, hole, bonus_point, bonus,
                                                                     canvas, device]


def upgrade_effects(at):
    x, z = at
    return [obj("PowerPuff", (x, 1.0, z), None, None, [{"type": "ParticleSystem", "burstCount": 30,
                                                        "duration": 0.8, "color": rgba("#FF6A3D")}],
                tag="particleUpgrade"),
            obj("LengthPuff", (x, 6.0, z), None, None, [{"type": "ParticleSystem", "burstCount": 30,
                                                         "duration": 0.8, "color": rgba("#46B3FF")}],
                tag="lengthUpgrade")]


# ---------------------------------------------------------------------------------------
# Machines.

def crane(tuning, wrecking=False, parked_yaw=None, position=(0, 0, 0), enabled=True):
    """The magnet crane (or, with `wrecking`, the crane with the ball on its hinge)."""
    hand_parts = [shape("HandBoom", "Box", "#E8B422", "stripes", (0, 0, 3.6), scale=(0.4, 0.4, 7.2))]
    if wrecking:
        hand_parts.append(obj("Hook", (0, 0, BOOM_LENGTH), None, None,
                              [{"type": "Rigidbody", "isKinematic": True, "useGravity": False}]))
        ball = obj("Ball", (0, -3.2, BOOM_LENGTH), None, None, [
            {"type": "Rigidbody", "mass": 40, "drag": 0.3, "angularDrag": 0.5},
            {"type": "SphereCollider", "radius": 0.9},
            {"type": "HingeJoint", "connectedBody": "@Crane/Main/Sub/Arm/Hand/Hook", "anchor": [0, 3.2, 0],
             "axis": [1, 0, 0]},
            {"type": "scrMagnet", "mainPoints": ["@Crane/Main/Sub/Arm/Hand/Ball/BallPoint"],
             "hingeBody": "@Crane/Main/Sub/Arm/Hand/Ball", "wreckingBallPower": -60,
             "wreckingBallFeedbackPower": 300, "wreckingBallMode": "Impulse", "wreckingBallGravity": 350},
            mesh("Sphere", "#2B2B2E", "metal")], [
            obj("BallPoint", (0, -1.2, 0)),
            shape("Chain", "Cylinder", "#6B6F74", "metal", (0, 1.6, 0), scale=(0.08, 0.8, 0.08))],
            scale=[1.8, 1.8, 1.8])
        # the ball's scale is its size; the chain and points are laid out before scaling
        ball["children"][1]["position"] = [0, 0.9, 0]
        ball["children"][1]["scale"] = [0.05, 0.45, 0.05]
        ball["components"][1]["radius"] = 0.5
        ball["components"][2]["anchor"] = [0, round(3.2 / 1.8, 3), 0]
        hand_parts.append(ball)
        hand_parts.append(obj("WaveEffect", (0, -3.2, BOOM_LENGTH), None, (1, 1, 1)))
        magnet_path = "@Crane/Main/Sub/Arm/Hand/Ball"
    else:
        magnet = obj("Magnet", (0, 0, BOOM_LENGTH), None, None, [
            {"type": "SphereCollider", "isTrigger": True, "radius": tuning.get("magnetRadius", 3.6)},
            {"type": "scrMagnet", "itemWeightLimit": tuning["weightLimit"],
             "mainPoints": ["@Crane/Main/Sub/Arm/Hand/Magnet/Point0", "@Crane/Main/Sub/Arm/Hand/Magnet/Point1"]}], [
            obj("Point0", (-0.45, -1.6, 0)),
            obj("Point1", (0.45, -1.6, 0)),
            shape("Cable", "Cylinder", "#2A2A2A", None, (0, -0.4, 0), scale=(0.08, 0.4, 0.08)),
            shape("Disc", "Cylinder", "#D32F2F", "metal", (0, -0.9, 0), scale=(1.7, 0.14, 1.7)),
            shape("Rim", "Torus", "#3A3A3A", "metal", (0, -0.95, 0), scale=(1.8, 0.5, 1.8))])
        wave = obj("WaveEffect", (0, -1.1, BOOM_LENGTH), None, (1, 1, 1), None, [
            shape("Ring", "Torus", "#7FD3FF", None, (0, 0, 0), scale=(2.6, 0.15, 2.6))])
        hand_parts += [magnet, wave]
        magnet_path = "@Crane/Main/Sub/Arm/Hand/Magnet"
    hand = obj("Hand", children=hand_parts)
    arm = obj("Arm", children=[shape("ArmBoom", "Box", "#E8B422", "stripes", (0, 0, 3.6), scale=(0.5, 0.5, 7.2)),
                               hand])
    sub = obj("Sub", (0, BOOM_HEIGHT, 0), None, None, None, [
        shape("Boom", "Box", "#F2C230", "stripes", (0, 0, BOOM_LENGTH / 2), scale=(0.7, 0.7, BOOM_LENGTH + 0.4)),
        shape("Counterweight", "Box", "#505458", "metal", (0, -0.2, -2.2), scale=(1.6, 1.2, 1.4)),
        arm])
    main_yaw = HOME_YAW if parked_yaw is None else parked_yaw
    main = obj("Main", None, (0, main_yaw, 0), None, None, [
        shape("Tower", "Box", "#F2C230", "stripes", (0, 2.5, 0), scale=(1.0, 5.0, 1.0)),
        shape("Cab", "Box", "#E9E4D8", "paint", (0.9, 4.2, 0.6), scale=(1.2, 1.3, 1.4)),
        shape("Glass", "Box", "#6FA8C8", None, (0.9, 4.4, 1.31), scale=(1.0, 0.6, 0.02)),
        sub])
    controller = {"type": "scrMagnetController", "joystick": "@Canvas/JoystickHolder/Joystick",
                  "mainTransformSpeed": tuning.get("swingSpeed", 50), "subTransformSpeed": tuning.get("tiltSpeed", 22),
                  "mainTransformLimits": [tuning["farYaw"], HOME_YAW],
                  "subTransformLimits": tuning.get("tiltLimits", [-8, 24]),
                  "sphereCastRadius": 0.4, "stopOnHit": wrecking,
                  "mainTransform": "@Crane/Main", "subTransform": "@Crane/Main/Sub",
                  "armTransform": "@Crane/Main/Sub/Arm", "handTransform": "@Crane/Main/Sub/Arm/Hand"}
    if not enabled:
        controller["enabled"] = False
    base = [shape("Base", "Cylinder", "#505458", "metal", (0, 0.3, 0), scale=(3.2, 0.3, 3.2)),
            shape("Pad", "Box", "#B8B8B0", "concrete", (0, 0.02, 0), scale=(4.5, 0.04, 4.5))]
    c = obj("Crane", position, None, None, [controller], base + [main])
    return c, magnet_path


# ---------------------------------------------------------------------------------------
# Junk fields.

def crane_field(rng, mix, count, inner, outer, yaw_from, yaw_to, gap=1.3):
    """`count` items in the ring sector inner..outer between two yaws, at least `gap` m apart.
    `mix` maps kind name to relative share."""
    kinds = [k for k, share in mix.items() for _ in range(share)]
    placed = []
    items = []
    tries = 0
    while len(items) < count and tries < 20000:
        tries += 1
        r = math.sqrt(rng.uniform(inner * inner, outer * outer))
        yaw = rng.uniform(yaw_from, yaw_to)
        p = yaw_point(yaw, r)
        if any((p[0] - q[0]) ** 2 + (p[2] - q[2]) ** 2 < gap ** 2 for q in placed):
            continue
        placed.append(p)
        kind = kinds[len(items) % len(kinds)]
        items.append(junk_copy(len(items), kind, p, rng.uniform(0, 360)))
    if len(items) < count:
        raise SystemExit(f"junk field too dense: placed {len(items)} of {count}")
    return items


def field_points(items):
    total = 0
    for it in items:
        kind = it["template"].split("/")[-1]
        total += JUNK_KINDS[STATIC_KINDS.get(kind, kind)]["point"]
    return total


# ---------------------------------------------------------------------------------------
# Levels.

def game_manager(magnet_path, cam, extra):
    fwd = forward(CAMERA_YAW)
    cam_arm = [cam[0] - fwd[0] * 7, cam[1] + 4, cam[2] - fwd[1] * 7]
    cam_hand = [cam[0] - fwd[0] * 13, cam[1] + 8, cam[2] - fwd[1] * 13]
    gm = {"type": "scrGameManager", "prefabDatabase": "asset:data/prefabs",
          "magnet": magnet_path, "magnetController": "@Crane",
          "moneyMultiplierDevice": "@MoneyDevice", "moneyDisplayerDeviceText": "@MoneyDevice/Display/Text",
          "waveEffect": magnet_path.rsplit("/", 1)[0] + "/WaveEffect",
          "shredderMachine": "@Shredder", "shredderSpeed": 1.2, "shredderEffect": "@ShredderEffect",
          "endPoint": "@EndPoint", "secondEndPoint": "@SecondEndPoint",
          "coinSpawnPoint": "@CoinSpawn", "isGoldCoinSpawnOn": True,
          "camExtendedPosition": [round(v, 2) for v in cam_arm],
          "camExtenedPositionArm": [round(v, 2) for v in cam_hand],
          "EventList": [
              {"description": "flags up on a win", "subjects": ["@WinFlags"], "triggerCondition": "onWin",
               "triggerEvent": "Enable"},
              {"description": "smoke on a loss", "subjects": ["@LoseSmoke"], "triggerCondition": "onLose",
               "triggerEvent": "Enable"},
              {"description": "the beacon stops at the end", "subjects": ["@Props/Beacon/Light"],
               "triggerCondition": "onEnd", "triggerEvent": "Disable"}]}
    gm.update(extra)
    return obj("GameManager", components=[gm])


def crane_level(seed, tuning, mix, count, field, timeline=None, tutorial=None, wrecking=False):
    rng = random.Random(seed)
    home = yaw_point(HOME_YAW, BOOM_LENGTH)
    cam = [home[0] - forward(CAMERA_YAW)[0] * 13, 25.0, home[2] - forward(CAMERA_YAW)[1] * 13]
    crane_obj, magnet_path = crane(tuning, wrecking=wrecking)
    junk = field(rng, mix, count)
    side = (forward(HOME_YAW)[1], -forward(HOME_YAW)[0])
    prop_at = (home[0] - side[0] * 4.5 - forward(HOME_YAW)[0] * 5, home[2] - side[1] * 4.5 - forward(HOME_YAW)[1] * 5)
    win, lose = end_events((home[0], home[2]))
    extra = {"currentGas": tuning["gas"], "maxFuelLevel": tuning.get("maxGas", 30),
             "gasSpendingSpeed": tuning.get("gasSpeed", 0.4)}
    if wrecking:
        extra["isWreckingBall"] = True
    if timeline:
        extra["InvokeList"] = timeline
    objects = [camera(cam), sun(), ground(), scenery(rng, 26), fence((0, 0), 34),
               crane_obj] + shredder_block((home[0], home[2])) + upgrade_effects((0, 0)) + [
        props(prop_at), win, lose, obj("Junk", children=junk),
        {"template": "templates/hud", "name": "Canvas"}]
    if tutorial:
        objects += tutorial
    objects.append(game_manager(magnet_path, cam, extra))
    return {"settings": {"fixedStep": 0.02}, "objects": objects}, field_points(junk), len(junk)


def sector_field(inner, outer, yaw_from, yaw_to, gap=1.3):
    return lambda rng, mix, count: crane_field(rng, mix, count, inner, outer, yaw_from, yaw_to, gap)


LEVELS = []


def level(name, kind):
    def register(fn):
        LEVELS.append((name, kind, fn))
        return fn
    return register


FAR = CAMERA_YAW - 55  # the far end of the swing: past the middle of the junk field


@level("yard01_first_lift", "crane")
def first_lift():
    tuning = {"farYaw": FAR, "weightLimit": 6, "gas": 30, "swingSpeed": 55}
    return crane_level(101, tuning, {"can": 2, "tyre": 1}, 30,
                       sector_field(6.8, 12.8, CAMERA_YAW - 50, CAMERA_YAW + 35, 1.4))


def main():
    write_templates()
    scenes = []
    print(f"{'level':28} {'kind':9} {'junk':>5} {'points':>7} {'goal':>7}")
    for name, kind, fn in LEVELS:
        scene, points, count = fn()
        write_json(f"levels/{name}.json", scene)
        scenes.append(f"levels/{name}.json")
        print(f"{name:28} {kind:9} {count:5d} {points:7d} {points * 0.95:7.1f}")
    write_json("build.json", {"scenes": scenes})


if __name__ == "__main__":
    main()
