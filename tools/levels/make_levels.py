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

import looks
from parts import mesh, obj, rgba, shape

ROOT = sys.argv[1] if len(sys.argv) > 1 else "assets"
CAMERA_YAW = -35.0
HOME_SWING = 135.0  # the shredder's yaw from the camera's: toward it, on the right
HOME_YAW = CAMERA_YAW + HOME_SWING
# The junk field's yaws from the camera's. Swinging out from home, the far end of the field
# is less than half a turn away, so the way out never crosses the way back.
FIELD_FROM, FIELD_TO = -40.0, 45.0
REACH_IN, REACH_OUT = 7.4, 11.8  # ring of the ground the lowered magnet reaches unextended
BOOM_HEIGHT = 5.0  # the sub transform's height above the crane's base
BOOM_LENGTH = 10.0  # from the sub transform to the magnet
START_GAS, TANK = 10.0, 30.0  # gas at every level start and the tank, before upgrades
HOLD_DEPTH = 1.25  # the magnet points below the magnet, m
# The boom's tilt when the lowered magnet stops over bare floor: its down probe (2.4 m at the
# stock power scale) meets the floor with the arm in, 5 - 10 sin(t) = 2.4 cos(t).
ROW_PITCH = 15.4
CRANE_CARDS = ["power", "length", "size", "fuel"]  # the in-level shop of a magnet crane


def yaw_point(yaw, radius, height=0.0, centre=(0.0, 0.0)):
    a = math.radians(yaw)
    return [centre[0] + math.sin(a) * radius, height, centre[1] + math.cos(a) * radius]


def xz(p):
    return (p[0], p[2])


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
    if name == "tyre":
        parts = [shape("Hub", "Cylinder", "#A7ADB4", "metal", (0, 0, 0), scale=(0.36, 0.13, 0.36))]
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

def camera(position, fov=56, pitch=50, turn=0.0):
    return obj("Main Camera", position, [pitch, CAMERA_YAW + turn, 0], None,
               [{"type": "Camera", "fieldOfView": fov, "backgroundColor": rgba(looks.sky()),
                 "farClipPlane": 300}], tag="MainCamera")


def sun():
    return looks.sun()  # the level's own light (tools/levels/looks.py)


def ground(extent=60):
    tiles = looks.ground_tiles(extent, CAMERA_YAW)  # the level's own ground
    floor = obj("Floor", (0, -0.5, 0), None, (extent * 2, 1, extent * 2), [{"type": "BoxCollider"}])
    return obj("Ground", children=[floor] + tiles)


def fence(centre, half):
    """The yard's outer fence in the level's own style; visual only."""
    return looks.boundary(centre, half)


def scenery(rng, yard_radius):
    """The level's own scenery around the yard, outside the machine's reach; visual only."""
    return looks.yard(CAMERA_YAW, rng.randrange(1 << 30))


def props(base, windmill_at, conveyor_at):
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
    fx, fz = windmill_at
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
    cx, cz = conveyor_at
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
    side = (-fwd[1], fwd[0])  # to the left when looking from the crane toward the shredder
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
        # the ball is 1.8 m across; its children are laid out in its own (scaled) units
        reach = round(3.2 / 1.8, 3)
        ball = obj("Ball", (0, -3.2, BOOM_LENGTH), None, (1.8, 1.8, 1.8), [
            {"type": "Rigidbody", "mass": 40, "drag": 0.3, "angularDrag": 0.5},
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "HingeJoint", "connectedBody": "@Crane/Main/Sub/Arm/Hand/Hook", "anchor": [0, reach, 0],
             "axis": [1, 0, 0]},
            {"type": "scrMagnet", "mainPoints": ["@Crane/Main/Sub/Arm/Hand/Ball/BallPoint"],
             "hingeBody": "@Crane/Main/Sub/Arm/Hand/Ball", "wreckingBallPower": -8,
             "wreckingBallFeedbackPower": 300, "wreckingBallMode": "Impulse", "wreckingBallGravity": 350},
            mesh("Sphere", "#8A8D92", "metal")], [
            obj("BallPoint", (0, -0.7, 0)),
            shape("Chain", "Cylinder", "#6B6F74", "metal", (0, (reach + 0.28) / 2, 0),
                  scale=(0.04, (reach - 0.28) / 2, 0.04))])
        hand_parts.append(ball)
        hand_parts.append(obj("WaveEffect", (0, -3.2, BOOM_LENGTH), None, (1, 1, 1)))
        magnet_path = "@Crane/Main/Sub/Arm/Hand/Ball"
    else:
        magnet = obj("Magnet", (0, 0, BOOM_LENGTH), None, None, [
            {"type": "SphereCollider", "isTrigger": True, "radius": tuning.get("magnetRadius", 4.0)},
            {"type": "scrMagnet", "itemWeightLimit": tuning["weightLimit"],
             "mainPoints": ["@Crane/Main/Sub/Arm/Hand/Magnet/Point0", "@Crane/Main/Sub/Arm/Hand/Magnet/Point1"]}], [
            # Held junk hangs in a row from each point along the point's forward. The points
            # are pitched up by the boom's tilt at rest on the floor, so there the rows run
            # level, and raised tilts lift them: no row slot goes into the ground.
            obj("Point0", (-0.45, -HOLD_DEPTH, 0), (-ROW_PITCH, 0, 0)),
            obj("Point1", (0.45, -HOLD_DEPTH, 0), (-ROW_PITCH, 0, 0)),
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
    # the ball's boom starts raised, so the ball hangs clear of the junk until play
    sub = obj("Sub", (0, BOOM_HEIGHT, 0), (-10, 0, 0) if wrecking else None, None, None, [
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

def crane_field(rng, mix, count, inner, outer, yaw_from, yaw_to, gap=1.3, stack=0.0):
    """`count` items on a jittered grid of arcs in the ring sector inner..outer between two
    yaws, spaced about `gap` apart. `mix` maps kind name to relative share."""
    kinds = [k for k, share in mix.items() for _ in range(share)]
    spots = []
    r = inner
    row = 0
    while r <= outer:
        arc = math.radians(yaw_to - yaw_from) * r
        n = max(1, int(arc / gap))
        step = (yaw_to - yaw_from) / n
        for k in range(n):
            yaw = yaw_from + (k + 0.5 + (0.25 if row % 2 else -0.25)) * step
            jitter = gap * 0.12
            p = yaw_point(yaw, r)
            spots.append([p[0] + rng.uniform(-jitter, jitter), 0, p[2] + rng.uniform(-jitter, jitter)])
        r += gap * 0.87
        row += 1
    rng.shuffle(spots)
    items = []
    for p in sorted(spots, key=lambda p: (round(math.hypot(p[0], p[2]), 1), p[0])):
        if len(items) == count:
            break
        kind = kinds[len(items) % len(kinds)]
        items.append(junk_copy(len(items), kind, p, rng.uniform(0, 360)))
        if stack and kind in FLAT_TOPS and len(items) < count and rng.random() < stack:
            top = rng.choice([k for k in kinds if k in FLAT_TOPS])
            above = [p[0], junk_height(kind) + 0.02, p[2]]
            items.append(junk_copy(len(items), top, above, rng.uniform(0, 360)))
    if len(items) < count:
        raise SystemExit(f"junk field too small: {len(spots)} spots for {count} items")
    return items


# Kinds with a flat top another item can rest on.
FLAT_TOPS = {"crate", "tyre", "cardoor", "barrel"}


def field_points(items):
    total = 0
    for it in items:
        kind = it["template"].split("/")[-1]
        total += JUNK_KINDS[STATIC_KINDS.get(kind, kind)]["point"]
    return total


# ---------------------------------------------------------------------------------------
# Levels.

def game_manager(magnet_path, cam, extra, hints=(), follow_reach=False):
    fwd = forward(CAMERA_YAW)
    # the camera backs off and rises as the reach grows, far enough that the largest magnet
    # at the longest reach stays on the screen, over the junk and at home alike
    cam_arm = [cam[0] - fwd[0] * 14, cam[1] + 14, cam[2] - fwd[1] * 14]
    cam_hand = [cam[0] - fwd[0] * 18, cam[1] + 18, cam[2] - fwd[1] * 18]
    if follow_reach:
        # the ball's camera goes about half as far as the ball down the lane instead of backing off,
        # so the ball and the lane's far end stay under the hints
        cam_arm = [cam[0] + fwd[0] * 3.5, cam[1], cam[2] + fwd[1] * 3.5]
        cam_hand = [cam[0] + fwd[0] * 8.5, cam[1], cam[2] + fwd[1] * 8.5]
    gm = {"type": "scrGameManager", "prefabDatabase": "asset:data/prefabs",
          "magnet": magnet_path, "magnetController": "@Crane",
          "moneyMultiplierDevice": "@MoneyDevice", "moneyDisplayerDeviceText": "@MoneyDevice/Display/Text",
          "waveEffect": magnet_path.rsplit("/", 1)[0] + "/WaveEffect",
          "shredderMachine": "@Shredder", "shredderSpeed": 1.2, "shredderEffect": "@ShredderEffect",
          "endPoint": "@EndPoint", "secondEndPoint": "@SecondEndPoint",
          "coinSpawnPoint": "@CoinSpawn", "isGoldCoinSpawnOn": True,
          "camExtendedPosition": [round(v, 2) for v in cam_arm],
          "camExtenedPositionArm": [round(v, 2) for v in cam_hand],
          "sizeScale": 0,  # each size purchase adds its percent (0.2) to the magnet's scale
          "EventList": [
              {"description": "flags up on a win", "subjects": ["@WinFlags"], "triggerCondition": "onWin",
               "triggerEvent": "Enable"},
              {"description": "smoke on a loss", "subjects": ["@LoseSmoke"], "triggerCondition": "onLose",
               "triggerEvent": "Enable"},
              {"description": "the beacon stops at the end", "subjects": ["@Props/Beacon/Light"],
               "triggerCondition": "onEnd", "triggerEvent": "Disable"}]}
    if hints:
        gm["EventList"].append({"description": "hints go when the level ends", "subjects": list(hints),
                                "triggerCondition": "onEnd", "triggerEvent": "Disable"})
    gm.update(extra)
    return obj("GameManager", components=[gm])


def set_view(camera_yaw):
    """Turns the level's layout: the camera looks along `camera_yaw`, the crane's home faces it."""
    global CAMERA_YAW, HOME_YAW
    CAMERA_YAW = camera_yaw
    HOME_YAW = camera_yaw + HOME_SWING


def ui_rect(anchor, position, size, pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "anchoredPosition": list(position), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def hint_canvas(name, lines_at=(0.5, 0.0), y=215, extra=None):
    """A screen canvas of the level's own for typed hints: a dark box with a label. It sits
    below the HUD's top bar and above the joystick, and starts hidden."""
    children = [obj("Box", layer="UI", components=[ui_rect(lines_at, (0, y), (480, 104)),
                                                   {"type": "Image", "color": rgba("#1B2530", 0.78)}]),
                obj("Hint", layer="UI", components=[
                    ui_rect(lines_at, (0, y - 6), (450, 84)),
                    {"type": "Text", "text": "", "fontSize": 27, "alignment": "Center",
                     "color": rgba("#FFFFFF")}])]
    if extra:
        children += extra
    # drawn under the HUD, so its panels (win, lose, settings) cover the hint
    return obj(name, layer="UI", active=False, components=[{"type": "Canvas", "sortOrder": -1}],
               children=children)


def stick_hands():
    """The tutorial's pointing hand on the HUD's stick, one per push it shows, each hidden
    until the timeline shows it. Its canvas draws over the HUD so the hand covers the stick."""
    # the stick's centre: 96 px above the bottom edge plus half its 260 px ring
    centre_y = -(96 + 130)
    hands = []
    for name, d in (("Right", (1, 0)), ("Left", (-1, 0)), ("Up", (0, -1)), ("Down", (0, 1))):
        hands.append(obj(name, layer="UI", active=False, components=[
            ui_rect((0.5, 1.0), (0, centre_y), (150, 150), pivot=(0.42, 0.04)),
            {"type": "Image", "sprite": "ui/hand", "color": [1, 1, 1, 0.95]},
            {"type": "scrStickHint", "direction": list(d), "travel": 95, "period": 1.4}]))
    return obj("StickHands", layer="UI", active=False, components=[{"type": "Canvas", "sortOrder": 5}],
               children=hands)


def lesson(steps, progress=False, time_out=30.0, hold=5.0):
    """A taught start: once play has begun, each step types its hint, shows the hand's push
    on the stick and waits for the player to do it (or for `time_out`), then `settle`
    seconds more before the next step. Steps are (text, hand, condition, settle)."""
    hint = "@Tutorial/Hint"
    extra = []
    if progress:
        extra.append(obj("Steps", layer="UI", components=[ui_rect((0.5, 0.0), (0, 254), (300, 8)),
                                                          {"type": "Slider", "maxValue": len(steps),
                                                           "value": 0}]))
    timeline = [wait(0, "Playing", 0, "until play begins"),
                entry("Enable", 0.5, "@Tutorial", description="the hints appear as play starts"),
                entry("Enable", 0.5, "@StickHands")]
    t = 0.6
    for k, (text, hand, condition, settle) in enumerate(steps):
        timeline.append(typed(t, hint, text, 1.4))
        if hand:
            timeline.append(entry("Enable", t, f"@StickHands/{hand}"))
        if progress:
            timeline.append(entry("Slider", t, "@Tutorial/Steps", sliderTargetValue=k + 1, actionSpeed=1))
        if condition:
            timeline.append(wait(t + 0.1, condition, time_out, f"until {condition}"))
        t = round(t + 0.1 + settle, 2)
        if hand:
            timeline.append(entry("Disable", t, f"@StickHands/{hand}"))
    timeline.append(entry("Disable", t + hold, "@Tutorial", description="the last hint stays a few seconds"))
    return [hint_canvas("Tutorial", extra=extra), stick_hands()], timeline


def wait(at, condition, time_out, description=""):
    return entry("WaitFor", at, waitCondition=condition, waitTimeOut=time_out, description=description)


def entry(kind, at, subject=None, **fields):
    e = {"invokeType": kind, "invokeTimer": at}
    if subject:
        e["subject"] = subject
    e.update(fields)
    return e


def typed(at, subject, text, seconds=1.2, description=""):
    return entry("ChangeText", at, subject, newTextValue=text, actionSpeed=seconds, description=description)


# Camera placements (turn from the level's camera yaw, metres back and to the right of the
# crane, height, pitch), found by projecting the field, crane and shredder onto the 540 x 960
# screen: the field between the HUD's top bar and the stick, the shredder above the stick.
CRANE_VIEW = (0.0, 14.0, 0.0, 38.0, 72.0)
HINTED_VIEW = (15.0, 16.0, 2.0, 40.0, 68.0)  # the field lower, under the tutorial's hints


def crane_level(seed, tuning, mix, count, field, timeline=None, tutorial=None, wrecking=False, camera_yaw=-35.0,
                view=CRANE_VIEW):
    set_view(camera_yaw)
    rng = random.Random(seed)
    home = yaw_point(HOME_YAW, BOOM_LENGTH)
    turn, back, right_of, height, pitch = view
    look = forward(CAMERA_YAW + turn)
    cam = [-look[0] * back + look[1] * right_of, height, -look[1] * back - look[0] * right_of]
    if wrecking:
        # no shredder run: the ball's reach lies ahead, so the camera stands behind the crane
        # high over the crane looking down the lane, so the lane (7 to 18 m out) and the ball
        # lie between the hint box under the top bar and the stick
        cam = [-forward(CAMERA_YAW)[0] * 2, 32.0, -forward(CAMERA_YAW)[1] * 2]
        pitch = 68
        turn = 0.0
    crane_obj, magnet_path = crane(tuning, wrecking=wrecking, parked_yaw=CAMERA_YAW if wrecking else None)
    junk = field(rng, mix, count)
    side = (forward(HOME_YAW)[1], -forward(HOME_YAW)[0])
    shredder_at = home if not wrecking else yaw_point(CAMERA_YAW - 75, 8)
    prop_at = xz(yaw_point(CAMERA_YAW + 175, 7.5))
    win, lose = end_events((shredder_at[0], shredder_at[2]))
    # the rules' gas: 10 to start in a tank of 30; a level that needs another tank starts well
    # below it all the same
    extra = {"currentGas": START_GAS, "maxFuelLevel": tuning.get("tank", TANK),
             "gasSpendingSpeed": tuning.get("gasSpeed", 0.4)}
    if wrecking:
        extra["isWreckingBall"] = True
    # the ball swings at full reach from the start and ignores the magnet's power and size:
    # only the refill works on it
    extra["shopCards"] = ["fuel"] if wrecking else CRANE_CARDS
    if timeline:
        extra["InvokeList"] = timeline
    objects = [camera(cam, pitch=pitch, turn=turn), sun(), ground(), scenery(rng, 26), fence((0, 0), 34),
               crane_obj] + shredder_block((shredder_at[0], shredder_at[2])) + upgrade_effects((0, 0)) + [
        props(prop_at, xz(yaw_point(CAMERA_YAW + 215, 12)), xz(yaw_point(CAMERA_YAW - 95, 13))), win, lose,
        obj("Junk", children=junk), {"template": "templates/hud", "name": "Canvas"}]
    if tutorial:
        objects += tutorial
    hints = [f"@{o['name']}" for o in (tutorial or []) if o.get("layer") == "UI"]
    objects.append(game_manager(magnet_path, cam, extra, hints, follow_reach=wrecking))
    return {"settings": {"fixedStep": 0.02}, "objects": objects}, field_points(junk), len(junk)


def sector_field(inner=REACH_IN, outer=REACH_OUT, yaw_from=FIELD_FROM, yaw_to=FIELD_TO, gap=1.3, stack=0.0):
    """A field over the ring sector; yaws from the camera's."""
    return lambda rng, mix, count: crane_field(rng, mix, count, inner, outer, CAMERA_YAW + yaw_from,
                                               CAMERA_YAW + yaw_to, gap, stack)


def piles_field(centres, spread, gap=1.3, stack=0.0):
    """Junk heaped around a few centres (yaw from the camera's, radius): each pile a tight
    round cluster, some items resting on others."""
    def make(rng, mix, count):
        kinds = [k for k, share in mix.items() for _ in range(share)]
        items, placed = [], []
        per = math.ceil(count / len(centres))
        for c, (yaw, radius) in enumerate(centres):
            cx, _, cz = yaw_point(CAMERA_YAW + yaw, radius)
            n, tries, reach = 0, 0, spread
            while n < per and len(items) < count and tries < 20000:
                tries += 1
                if tries % 400 == 0:
                    reach *= 1.08  # a crowded pile spreads out
                a = rng.uniform(0, 2 * math.pi)
                d = reach * math.sqrt(rng.random())
                p = [cx + math.cos(a) * d, 0, cz + math.sin(a) * d]
                if any((p[0] - q[0]) ** 2 + (p[2] - q[2]) ** 2 < gap ** 2 for q in placed):
                    continue
                placed.append(p)
                kind = kinds[len(items) % len(kinds)]
                items.append(junk_copy(len(items), kind, p, rng.uniform(0, 360)))
                n += 1
                if stack and kind in FLAT_TOPS and n < per and len(items) < count and rng.random() < stack:
                    top = rng.choice([k for k in kinds if k in FLAT_TOPS])
                    items.append(junk_copy(len(items), top, [p[0], junk_height(kind) + 0.02, p[2]],
                                           rng.uniform(0, 360)))
                    n += 1
        if len(items) < count:
            raise SystemExit(f"piles too dense: placed {len(items)} of {count}")
        return items
    return make


def rows_field(yaws, inner, outer, gap=1.35, abreast=2):
    """Junk laid out in straight rows running out from the crane along a few yaws."""
    def make(rng, mix, count):
        kinds = [k for k, share in mix.items() for _ in range(share)]
        items = []
        per = math.ceil(count / len(yaws))
        for yaw in yaws:
            yaw += CAMERA_YAW
            fx, fz = forward(yaw)
            sx, sz = fz, -fx
            k = 0
            while k < per and len(items) < count:
                r = inner + (k // abreast) * gap
                lateral = (k % abreast - (abreast - 1) / 2) * gap
                if r > outer:
                    raise SystemExit("rows too long")
                p = [fx * r + sx * lateral, 0, fz * r + sz * lateral]
                kind = kinds[len(items) % len(kinds)]
                items.append(junk_copy(len(items), kind, p, yaw + rng.uniform(-10, 10)))
                k += 1
        return items
    return make


def strip_field(inner, outer, files=(-0.85, 0.0, 0.85), gap=1.2, layers=2, factor=0.8):
    """The wrecking ball's lane: files of junk straight ahead of the crane, stacked `layers`
    high, each item scaled by `factor`."""
    def make(rng, mix, count):
        kinds = [k for k, share in mix.items() for _ in range(share)]
        fx, fz = forward(CAMERA_YAW)
        sx, sz = fz, -fx
        items = []
        r = inner
        while len(items) < count:
            if r > outer:
                raise SystemExit("strip too long")
            for lateral in files:
                base = 0.0
                for _ in range(layers):
                    if len(items) == count:
                        break
                    kind = rng.choice(kinds) if base else kinds[len(items) % len(kinds)]
                    p = [fx * r + sx * lateral, 0, fz * r + sz * lateral]
                    c = junk_copy(len(items), kind, p, CAMERA_YAW + rng.uniform(-15, 15))
                    c["scale"] = [round(v * factor, 3) for v in JUNK_KINDS[kind]["scale"]]
                    c["position"][1] = round(base + junk_height(kind) * factor / 2, 3)
                    base += junk_height(kind) * factor + 0.02
                    # a body that stays put until the ball knocks it
                    c["components"] = [{"type": "Rigidbody", "isKinematic": True, "mass": 1}]
                    items.append(c)
            r += gap
        return items
    return make


def mixed_with_static(field, static_every, static_kind):
    """Turns every `static_every`-th item of a field into a stuck one of its static kind."""
    def make(rng, mix, count):
        items = field(rng, mix, count)
        for n, it in enumerate(items):
            base = it["template"].split("/")[-1]
            if n % static_every == 0 and base in static_kind:
                stuck = static_kind[base]
                it["template"] = f"templates/junk/{stuck}"
                it["name"] = f"{stuck.capitalize()}{n:03d}"
                it["position"][1] -= 0.25  # half sunk in the dirt
        return items
    return make


def forklift_body():
    """The forklift: a character controller that drives along world x, its forks (Lift) with
    the pallet's trigger and six places, two layers of three."""
    places = [obj(f"Place{k}", ((k % 3 - 1) * 0.5, 0.45 + (k // 3) * 0.45, 0)) for k in range(6)]
    palet = obj("Palet", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [1.6, 0.8, 1.6]},
        {"type": "scrForkLiftPalet", "junkPositionParent": "@Forklift/Lift/Palet/Places"}], children=[
        obj("Places", children=places),
        shape("ForkL", "Box", "#2B2B2B", "metal", (-0.45, -0.35, 0), scale=(0.15, 0.08, 1.6)),
        shape("ForkR", "Box", "#2B2B2B", "metal", (0.45, -0.35, 0), scale=(0.15, 0.08, 1.6)),
        shape("Board", "Box", "#B08A5A", "wood", (0, -0.27, 0), scale=(1.5, 0.08, 1.5))])
    lift = obj("Lift", (0, -0.55, 1.5), children=[
        palet, shape("Carriage", "Box", "#3A3A3A", "metal", (0, 0.4, -0.85), scale=(1.2, 1.2, 0.1))])
    wheels = [shape(f"Wheel{k}", "Cylinder", "#202020", "rubber", (sx * 0.7, -0.75, sz), (0, 0, 90), (0.55, 0.12, 0.55))
              for k, (sx, sz) in enumerate([(-1, 0.6), (1, 0.6), (-1, -0.6), (1, -0.6)])]
    body = [shape("Chassis", "Box", "#F2A51A", "paint", (0, -0.45, 0), scale=(1.3, 0.6, 1.9)),
            shape("Counterweight", "Box", "#3C3F44", "metal", (0, -0.3, -1.0), scale=(1.3, 0.7, 0.4)),
            shape("Seat", "Box", "#222222", None, (0, 0.0, -0.3), scale=(0.6, 0.3, 0.6)),
            shape("Roof", "Box", "#F2A51A", "paint", (0, 1.1, -0.1), scale=(1.3, 0.08, 1.4)),
            shape("Mast", "Box", "#4A4D52", "metal", (0, 0.3, 0.95), scale=(1.0, 2.0, 0.12))]
    for k, (sx, sz) in enumerate([(-0.6, 0.5), (0.6, 0.5), (-0.6, -0.7), (0.6, -0.7)]):
        body.append(shape(f"Post{k}", "Box", "#333333", "metal", (sx, 0.55, sz), scale=(0.07, 1.1, 0.07)))
    return obj("Forklift", (-8, 1.05, 0), (0, 90, 0), None, [
        {"type": "CharacterController", "radius": 0.5, "height": 2},
        {"type": "scrForklift", "lift": "@Forklift/Lift", "controller": "@Canvas/JoystickHolder/Joystick",
         "mainPoints": ["@ShredderPoints/P0", "@ShredderPoints/P1"], "limitPenalty": 4, "junkLimit": 6,
         "junkMoveSpeed": 6, "leftRot": [0, -90, 0], "rightRot": [0, 90, 0], "rotationSpeed": 1.6,
         "liftLimits": [-0.5, 1], "liftSpeed": 1, "moveSpeed": 4, "cameraFollow": True}],
               [lift] + wheels + body)


def forklift_level(seed, mix, count):
    global HOME_YAW
    set_view(90.0)
    HOME_YAW = 270.0  # the shredder faces down the lane, its belts run off to the side
    rng = random.Random(seed)
    kinds = [k for k, share in mix.items() for _ in range(share)]
    junk = []
    x = -5.0
    while len(junk) < count:
        for layer in range(2):
            if len(junk) == count:
                break
            kind = rng.choice(kinds)
            c = junk_copy(len(junk), kind, [x + rng.uniform(-0.1, 0.1), 0, rng.uniform(-0.08, 0.08)],
                          rng.uniform(0, 360))
            factor = 0.55
            base = JUNK_KINDS[STATIC_KINDS.get(kind, kind)]
            c["scale"] = [round(v * factor, 3) for v in base["scale"]]
            c["position"][1] = round(junk_height(kind) * factor * (0.5 + layer) + layer * 0.02, 3)
            junk.append(c)
        x += 0.92
    shredder_x = -15.0
    # the camera stands beside the lane looking across it, so the stick's right drives the
    # truck to the right of the screen and up lifts the forks up; it follows the truck along x
    cam = [-6.0, 9.0, -15.0]
    parked, magnet_path = crane({"farYaw": 0, "weightLimit": 5}, parked_yaw=10, position=(-4, 0, 11), enabled=False)
    # the parked crane is scenery here; its paths start at its own root
    points = obj("ShredderPoints", children=[obj("P0", (shredder_x, 3.0, -0.4)), obj("P1", (shredder_x, 3.0, 0.4))])
    drop = obj("DropZone", (-12, 1, 0), None, None, [{"type": "BoxCollider", "isTrigger": True, "size": [1, 4, 6]}],
               tag="Drop")
    stripes_ = shape("DropMark", "Box", "#FFFFFF", "stripes", (-12, 0.02, 0), scale=(1.2, 0.04, 4))
    lane = shape("Lane", "Box", "#B8B8B0", "concrete", (-1.5, 0.015, 0), scale=(28, 0.03, 3.2))
    # kerbs keep the truck on its lane when it bumps into junk it has no room for
    kerbs = [obj(f"Kerb{k}", (-0.5, 0.15, side * 0.9), None, (22, 0.3, 0.12),
                 [{"type": "BoxCollider"}, mesh("Box", "#E0A030", "stripes")]) for k, side in enumerate((-1, 1))]
    stop = obj("EndStop", (12.5, 0.6, 0), None, (0.6, 1.2, 4), [{"type": "BoxCollider"},
                                                                 mesh("Box", "#E0A030", "stripes")])
    win, lose = end_events((shredder_x, -3))
    # the worker and the windmill stand beyond the lane, where the side camera sees them
    # without either coming between it and the truck
    prop_at = (-9, 3.5)
    # power carries more on the pallet, length lifts the forks higher; the magnet's size does
    # nothing here
    extra = {"isForkLift": True, "currentGas": START_GAS, "maxFuelLevel": TANK,
             "shopCards": ["power", "length", "fuel"]}
    tutorial, timeline = lesson([
        ("A forklift! Push the stick RIGHT to drive to the junk", "Right", "StickRight", 1.2),
        ("Push UP or DOWN to set the forks at the junk's height", "Up", "StickUp", 1.0),
        ("Loaded? Drive LEFT onto the stripes: the forks tip into the shredder", "Left", "Scored", 0.1),
        ("Everything shredded pays. Clear the dock!", None, None, 0)])
    extra["InvokeList"] = timeline
    hints = [f"@{o['name']}" for o in tutorial]
    objects = [camera(cam, fov=52, pitch=30, turn=-90), sun(), ground(), scenery(rng, 28), fence((0, 0), 34), parked, forklift_body(),
               points, drop, stripes_, lane, stop] + kerbs + shredder_block((shredder_x, 0)) + upgrade_effects((-8, 0)) + [
        props(prop_at, (3, 9), (9, 7)), win, lose, obj("Junk", children=junk),
        {"template": "templates/hud", "name": "Canvas"}] + tutorial + [
        game_manager(magnet_path, cam, extra, hints)]
    return {"settings": {"fixedStep": 0.02}, "objects": objects}, field_points(junk), len(junk)


LEVELS = []


def level(name, kind):
    def register(fn):
        LEVELS.append((name, kind, fn))
        return fn
    return register


FAR = -35.0 + FIELD_FROM - 5  # the far end of the swing, just past the junk field


@level("yard01_first_lift", "crane")
def first_lift():
    set_view(-35.0)
    tuning = {"farYaw": FAR, "weightLimit": 8, "swingSpeed": 70}
    tutorial, timeline = lesson([
        ("Push the stick RIGHT to swing the crane over the junk", "Right", "StickRight", 1.6),
        ("Pull the stick DOWN to lower the magnet onto the junk", "Down", "Caught", 0.1),
        ("Got it! Push LEFT to swing home: the shredder pays for it", "Left", "Scored", 0.1),
        ("Every piece shredded pays. Clear the heap before the gas runs out!", None, None, 0)],
        progress=True)
    # one heap close to the swing's way out, so the first lifts are short
    return crane_level(101, tuning, {"can": 2, "tyre": 1}, 15,
                       piles_field([(25, 9.4)], 1.9, 1.3), timeline=timeline, tutorial=tutorial,
                       view=HINTED_VIEW)


def shop_hints(lines):
    """A typed hint shown over the menu, pointing at the upgrade shop below it."""
    timeline = [entry("Enable", 0.3, "@ShopTips")]
    at = 0.4
    for text in lines:
        timeline.append(typed(at, "@ShopTips/Hint", text, 1.2))
        at += 4.0
    timeline.append(entry("Disable", at, "@ShopTips"))
    # the shop's tips are for the menu: they go as soon as play begins
    timeline += [wait(0, "Playing", 0, "until play begins"),
                 entry("Disable", 0, "@ShopTips", description="play has begun")]
    return [hint_canvas("ShopTips", y=560)], timeline


@level("yard02_crates", "crane")
def crates():
    set_view(-35.0)
    tuning = {"farYaw": FAR, "weightLimit": 7}
    tips, timeline = shop_hints(["Spend your money in the shop before you play",
                                 "POWER lifts more at once, LENGTH reaches further"])
    return crane_level(102, tuning, {"tyre": 2, "crate": 2, "barrel": 1, "can": 1}, 48,
                       piles_field([(-18, 9.6), (8, 9.6), (33, 9.6)], 2.2, 1.45, 0.35),
                       timeline=timeline, tutorial=tips)


@level("yard03_heavy", "crane")
def heavy():
    set_view(-35.0)
    tuning = {"farYaw": FAR, "weightLimit": 9}
    tips, timeline = shop_hints(["Fridges and engines are heavy but pay well",
                                 "A bigger MAGNET catches more. Low on gas? Refill!"])
    field = mixed_with_static(sector_field(gap=1.6, stack=0.4), 4,
                              {"fridge": "fridge_stuck", "engine": "engine_stuck"})
    return crane_level(103, tuning, {"fridge": 1, "engine": 1, "crate": 2, "cardoor": 2, "barrel": 1}, 38,
                       field, timeline=timeline, tutorial=tips)


@level("loop_tyre_rows", "crane")
def tyre_rows():
    set_view(-35.0)
    tuning = {"farYaw": FAR, "weightLimit": 8}
    return crane_level(201, tuning, {"tyre": 3, "barrel": 1, "cardoor": 1}, 48,
                       rows_field([-34, -11, 12, 35], REACH_IN, REACH_OUT + 0.5, 1.5, 3))


@level("loop_scrap_piles", "crane")
def scrap_piles():
    set_view(-35.0)
    tuning = {"farYaw": FAR, "weightLimit": 9}
    return crane_level(202, tuning, {"can": 2, "crate": 1, "tyre": 1, "cardoor": 1, "engine": 1}, 72,
                       piles_field([(-24, 9.6), (-3, 9.6), (18, 9.6), (37, 9.6)], 2.1, 1.35, 0.4))


@level("loop_wrecking_lane", "wrecking")
def wrecking_lane():
    tuning = {"farYaw": -35.0 + HOME_SWING - 30, "weightLimit": 5,
              "tiltLimits": [-12, 7], "tiltSpeed": 16}
    tutorial, timeline = lesson([
        ("A wrecking ball! Pull the stick DOWN to swing it into the junk", "Down", "StickDown", 1.2),
        ("Push it UP to swing back, then DOWN again: keep it swinging", "Up", "StickUp", 1.2),
        ("Push RIGHT to reach the piles further out", "Right", "StickRight", 1.5),
        ("Everything knocked down pays. Clear the lane!", None, None, 0)])
    return crane_level(301, tuning, {"crate": 2, "barrel": 2, "tyre": 1, "cardoor": 1}, 42,
                       strip_field(7.5, 17.0), timeline=timeline, tutorial=tutorial, wrecking=True)


@level("loop_appliances", "crane")
def appliances():
    set_view(-35.0)
    tuning = {"farYaw": FAR, "weightLimit": 10}
    field = mixed_with_static(piles_field([(-22, 9.6), (22, 9.6)], 2.4, 1.7, 0.3), 3,
                              {"fridge": "fridge_stuck", "engine": "engine_stuck"})
    return crane_level(203, tuning, {"fridge": 2, "engine": 1, "barrel": 1, "crate": 1}, 44, field)


@level("loop_forklift_dock", "forklift")
def forklift_dock():
    return forklift_level(401, {"crate": 2, "barrel": 1, "tyre": 1, "can": 2}, 40)


@level("loop_long_reach", "crane")
def long_reach():
    set_view(-35.0)
    tuning = {"farYaw": FAR, "weightLimit": 10}
    return crane_level(204, tuning, {"can": 1, "tyre": 2, "crate": 2, "barrel": 2, "cardoor": 2, "engine": 1}, 88,
                       sector_field(REACH_IN, 14.2, gap=1.4, stack=0.6))


def main():
    write_templates()
    scenes = []
    print(f"{'index':5} {'level':22} {'kind':9} {'junk':>5} {'points':>7} {'goal':>7}")
    for index, (name, kind, fn) in enumerate(LEVELS):
        looks.use(name)
        scene, points, count = fn()
        write_json(f"levels/{name}.json", scene)
        scenes.append(f"levels/{name}.json")
        print(f"{index:5d} {name:22} {kind:9} {count:5d} {points:7d} {points * 0.95:7.1f}")
    write_json("build.json", {"scenes": scenes})


if __name__ == "__main__":
    main()
