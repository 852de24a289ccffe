"""Each level's look: the ground it stands on, the light, the sky, and the scenery around the
yard (fences, containers, car stacks, lamp posts, trees, buildings at the edge of the view).

Everything here is visual only: meshes with no colliders, laid out outside the machine's
reach, so a look never changes play. The level generator calls `use(level)` before it builds
a level, then asks for the sky colour, the sun, the ground tiles and the yard's scenery.

Scenery is laid out in the camera's frame: `a` metres to the right of the view's line
through the crane, `b` metres ahead of the crane along the camera's yaw. In the crane levels'
steep view the field's far edge sits at b = 12 and the top of the screen near b = 22; the
strip left of the field (a < -8) is never swept by the boom.
"""
import math
import random

from parts import obj, rgba, shape

# ---------------------------------------------------------------------------------------
# The frame props are laid out in.


class View:
    """The camera's yaw (degrees) and the centre (x, z) props are placed around."""

    def __init__(self, yaw, centre=(0.0, 0.0)):
        a = math.radians(yaw)
        self.yaw = yaw
        self.fwd = (math.sin(a), math.cos(a))
        self.right = (self.fwd[1], -self.fwd[0])
        self.centre = centre

    def at(self, a, b, y=0.0):
        """World position of the point `a` right and `b` ahead, `y` up."""
        return (self.centre[0] + self.right[0] * a + self.fwd[0] * b, y,
                self.centre[1] + self.right[1] * a + self.fwd[1] * b)

    def turn(self, yaw):
        """A world yaw from one measured from the view's forward."""
        return self.yaw + yaw


class Builder:
    """Collects the scenery's meshes, each named by its kind and a running number."""

    def __init__(self, view, seed):
        self.view = view
        self.rng = random.Random(seed)
        self.parts = []
        self.counts = {}

    def add(self, kind, mesh, colour, texture, a, b, y, scale, yaw=0.0, tilt=(0.0, 0.0), tiling=None):
        n = self.counts.get(kind, 0)
        self.counts[kind] = n + 1
        rotation = (tilt[0], self.view.turn(yaw), tilt[1])
        self.parts.append(shape(f"{kind}{n:02d}", mesh, colour, texture, self.view.at(a, b, y), rotation,
                                scale, tiling))

    def jitter(self, spread):
        return self.rng.uniform(-spread, spread)


# ---------------------------------------------------------------------------------------
# Props. Sizes in metres; `yaw` from the view's forward.

def container(s, a, b, colour, yaw=0.0, level=0):
    s.add("Container", "Box", colour, "corrugated", a, b, 1.3 + level * 2.6, (6.0, 2.6, 2.4), yaw,
          tiling=(6, 1))


def container_stack(s, a, b, colours, yaw=0.0):
    for level, colour in enumerate(colours):
        container(s, a + s.jitter(0.3), b + s.jitter(0.2), colour, yaw + s.jitter(3), level)


def car_stack(s, a, b, colours, yaw=0.0):
    """Crushed cars, flat slabs piled up with a little twist each."""
    for level, colour in enumerate(colours):
        s.add("Car", "Box", colour, "paint", a + s.jitter(0.25), b + s.jitter(0.25), 0.35 + level * 0.72,
              (4.2, 0.7, 1.9), yaw + s.jitter(8))


def tyre_stack(s, a, b, count):
    s.add("Tyres", "Cylinder", "#3A3A3C", "rubber", a, b, count * 0.28, (1.3, count * 0.28, 1.3),
          tiling=(2, count))


def lamp(s, a, b, yaw=0.0, colour="#FFE9A8"):
    s.add("LampPost", "Cylinder", "#4A4D52", "metal", a, b, 3.5, (0.22, 3.5, 0.22))
    s.add("LampHead", "Box", colour, None, a, b, 7.05, (0.9, 0.28, 0.6), yaw)


def tree(s, a, b, size=1.0, colour="#FFFFFF"):
    s.add("Trunk", "Cylinder", "#6B4A2E", "wood", a, b, 1.2 * size, (0.4 * size, 1.2 * size, 0.4 * size))
    s.add("Crown", "Sphere", colour, "leaves", a, b, 3.4 * size, (3.2 * size, 3.0 * size, 3.2 * size))


def pine(s, a, b, size=1.0):
    s.add("Trunk", "Cylinder", "#5A3E28", "wood", a, b, 0.8 * size, (0.35 * size, 0.8 * size, 0.35 * size))
    s.add("Boughs", "Sphere", "#6C8C74", "leaves", a, b, 2.4 * size, (2.6 * size, 2.4 * size, 2.6 * size))
    s.add("Top", "Sphere", "#7C9C84", "leaves", a, b, 4.3 * size, (1.6 * size, 2.0 * size, 1.6 * size))
    s.add("SnowCap", "Sphere", "#F4F8FF", "snow", a, b, 5.2 * size, (0.9 * size, 0.6 * size, 0.9 * size))


def heap(s, a, b, w, h, d, colour, texture="rust", yaw=0.0):
    s.add("Heap", "Sphere", colour, texture, a, b, 0.0, (w, h, d), yaw, tiling=(3, 2))


def building(s, a, b, w, d, h, colour, texture="corrugated", roof="#5A5E64", yaw=0.0):
    s.add("Building", "Box", colour, texture, a, b, h / 2, (w, h, d), yaw, tiling=(w / 2.5, h / 2.5))
    s.add("Roof", "Box", roof, "metal", a, b, h + 0.2, (w + 0.6, 0.4, d + 0.6), yaw)


def door(s, a, b, w, h, colour, yaw=0.0):
    """A roller door on a building's face toward the yard."""
    s.add("Door", "Box", colour, "corrugated", a, b, h / 2, (w, h, 0.2), yaw + 90, tiling=(1, w / 1.5))


def cone(s, a, b):
    s.add("Cone", "Cylinder", "#F26A1B", "stripes", a, b, 0.4, (0.45, 0.4, 0.45))


def bale(s, a, b, yaw=0.0):
    s.add("Bale", "Cylinder", "#E2C46A", "grass", a, b, 0.75, (1.5, 0.7, 1.5), yaw, tilt=(0, 90))


def cactus(s, a, b, size=1.0):
    s.add("Cactus", "Capsule", "#6E9A4E", "leaves", a, b, 1.6 * size, (0.7 * size, 1.6 * size, 0.7 * size))
    s.add("CactusArm", "Capsule", "#6E9A4E", "leaves", a + 0.6 * size, b, 2.0 * size,
          (0.4 * size, 0.7 * size, 0.4 * size))


def pallets(s, a, b, count, yaw=0.0):
    s.add("Pallets", "Box", "#B08A5A", "wood", a, b, count * 0.09, (1.2, count * 0.18, 1.2), yaw,
          tiling=(1, count / 2))


def shelving(s, a, b, length, yaw=0.0):
    """A warehouse rack: uprights at the ends and three shelves loaded with crates."""
    for da in (-length / 2, length / 2):
        s.add("Upright", "Box", "#2F5DA8", "metal", a + da, b, 2.4, (0.15, 4.8, 1.2), yaw)
    for level in range(3):
        s.add("Shelf", "Box", "#E07A1F", "metal", a, b, 0.3 + level * 1.6, (length, 0.12, 1.2), yaw)
        s.add("Stock", "Box", "#C8A070", "wood", a + s.jitter(0.6), b, 0.85 + level * 1.6,
              (length * 0.7, 1.0, 1.0), yaw, tiling=(length / 1.5, 1))


def ruin(s, a, b, w, h, yaw=0.0):
    """A half-knocked-down brick wall with a broken top."""
    step = w / 3
    for k in range(3):
        part_h = h * (1.0, 0.62, 0.3)[(k + int(w)) % 3]
        s.add("Wall", "Box", "#FFFFFF", "brick", a + (k - 1) * step, b, part_h / 2, (step, part_h, 0.5), yaw,
              tiling=(step / 2, part_h / 2))


def water(s, a, b, w, d):
    s.add("Water", "Plane", "#3F7FA8", "metal", a, b, -0.05, (w / 10, 1, d / 10), tiling=(w / 6, d / 6))


def hill(s, a, b, w, h, colour, texture="grass"):
    s.add("Hill", "Sphere", colour, texture, a, b, 0.0, (w, h, w * 0.6), tiling=(6, 3))


# Fence styles: the panel (colour, texture, height, thickness), `rails`: heights of thin rails
# drawn instead of one panel, posts (colour, texture) or None, metres per texture repeat.
FENCES = {
    "planks": dict(panel=("#B08A5A", "wood", 1.6, 0.15), posts=("#7A5A3A", "wood"), tile=2.0),
    "chain": dict(panel=("#8C959E", "metal", 0.08, 0.08), rails=(0.35, 1.9), posts=("#6C737A", "metal"),
                  tile=3.0),
    "wall": dict(panel=("#B4B0A8", "concrete", 2.6, 0.35), posts=None, tile=3.0),
    "hoarding": dict(panel=("#2F6FB8", "corrugated", 2.2, 0.12), posts=("#E8E8E8", "metal"), tile=1.5),
    "barrier": dict(panel=("#C8C4BA", "concrete", 0.9, 0.6), posts=None, tile=2.0),
    "rail": dict(panel=("#E0A030", "stripes", 0.12, 0.12), rails=(0.5, 1.0), posts=("#E0A030", "stripes"),
                 tile=1.0),
}


def fence_line(s, style, a0, b0, a1, b1, post_every=4.0):
    """A straight fence from (a0, b0) to (a1, b1): one long panel (or rails) and its posts."""
    f = FENCES[style]
    colour, texture, height, thick = f["panel"]
    length = math.hypot(a1 - a0, b1 - b0)
    yaw = math.degrees(math.atan2(a1 - a0, b1 - b0)) + 90
    ma, mb = (a0 + a1) / 2, (b0 + b1) / 2
    for y in f.get("rails", (height / 2,)):
        s.add("Fence", "Box", colour, texture, ma, mb, y, (length, height, thick), yaw,
              tiling=(length / f["tile"], 1))
    if f["posts"]:
        top = max(f.get("rails", (height,))) + 0.1
        n = max(1, int(length / post_every))
        for k in range(n + 1):
            t = k / n
            s.add("Post", "Box", f["posts"][0], f["posts"][1], a0 + (a1 - a0) * t, b0 + (b1 - b0) * t, top / 2,
                  (0.16, top, 0.16), yaw)


# ---------------------------------------------------------------------------------------
# The nine places. Each look: ground (texture, colour, metres per texture), sky colour,
# sun (colour, intensity, pitch, yaw, ambient colour, shadow strength) and a layout of its
# scenery. Crane levels' layouts share the slots described at the top.

def first_lift(s):
    """A country scrap yard: a dirt yard on grass, a plank fence, trees and hay."""
    fence_line(s, "planks", -18, 19, 18, 19)
    fence_line(s, "planks", -18, -16, -18, 19)
    for a, b, size in [(-24, 24, 1.3), (-16, 23, 1.0), (-7, 25, 1.4), (4, 24, 1.1), (13, 23, 1.2), (22, 22, 1.0),
                       (-22, 8, 1.1), (-23, -4, 1.3)]:
        tree(s, a + s.jitter(0.8), b + s.jitter(0.8), size)
    building(s, -13, 4, 5, 8, 4.5, "#B3412F", "wood", roof="#6A6E72", yaw=0)
    for a, b in [(-14, 12), (-12.6, 13.4), (-15, 14.6)]:
        bale(s, a, b, s.jitter(40))
    lamp(s, 15, 16)


def crates(s):
    """A harbour yard: asphalt, stacked shipping containers and the water beyond the quay."""
    water(s, 0, 40, 120, 36)
    fence_line(s, "barrier", -20, 21.5, 20, 21.5)
    colours = ["#B83A2E", "#2F6D9E", "#3E8A4A", "#D08A22", "#6A4A9A", "#2A8A8A"]
    for k, a in enumerate((-17, -10.5, -4, 2.5, 9, 15.5)):
        stack = [colours[(k + n) % 6] for n in range(1 + (k * 5) % 3)]
        container_stack(s, a, 19.5, stack, 0)
    for k, b in enumerate((-3.5, 3)):
        container_stack(s, -11.5, b, [colours[(k + 2) % 6], colours[(k + 4) % 6]], 90)
    lamp(s, -11, 15)
    lamp(s, 16, 11)


def heavy(s):
    """A muddy quarry pit: rock walls, concrete barriers, a site cabin."""
    fence_line(s, "barrier", -18, 18, 16, 18)
    fence_line(s, "barrier", -17, -14, -17, 18)
    for a, b, w, h in [(-22, 26, 14, 8), (-6, 28, 16, 9), (10, 27, 14, 7), (24, 22, 12, 8), (-27, 8, 10, 7),
                       (-26, -8, 12, 6)]:
        heap(s, a, b, w, h, w * 0.7, "#8C8478", "gravel")
    building(s, -11.5, 2, 3, 6, 2.8, "#E8C23A", "corrugated", roof="#4A4D52", yaw=0)
    for a, b in [(-11, 7), (-12, 8)]:
        tyre_stack(s, a, b, 3)
    lamp(s, -12, -2)
    lamp(s, 14, 14)


def tyre_rows(s):
    """A desert tyre dump: sand, tyre towers, a chain fence and red mesas on the skyline."""
    fence_line(s, "chain", -17, 19, 17, 19)
    fence_line(s, "chain", -17, -15, -17, 19)
    for k in range(12):
        a = -15 + k * 2.6 + s.jitter(0.4)
        tyre_stack(s, a, 21.5 + s.jitter(0.6), 3 + k % 4)
    heap(s, -14, 4, 7, 3.2, 6, "#4A4A4E", "rubber", yaw=20)  # a tyre mountain
    for a, b, n in [(-12.5, 9, 6), (-13.5, 11, 5)]:
        tyre_stack(s, a, b, n)
    for a, b in [(-22, 6), (-21, 16), (20, 16), (-10, 26)]:
        cactus(s, a, b, 1.0 + s.jitter(0.2))
    for a, b, w, h in [(-30, 40, 30, 12), (0, 46, 36, 14), (30, 40, 26, 10)]:
        s.add("Mesa", "Box", "#B8643A", "sand", a, b, h / 2, (w, h, 12), s.jitter(10), tiling=(w / 8, h / 8))


def scrap_piles(s):
    """Scrap heaps at dusk: rusty gravel, crushed-car towers, lamps lit."""
    fence_line(s, "hoarding", -18, 19, 18, 19)
    fence_line(s, "hoarding", -18, -14, -18, 19)
    paints = ["#8E3B2E", "#3F5F8E", "#6E7A3A", "#A87A2B", "#7A7F85", "#5A3E6E"]
    for k, (a, b) in enumerate([(-11.5, -3), (-11.2, 2), (-11.8, 7), (-14, 13), (-7, 21), (0, 21.5), (7, 21),
                                (14, 21.5)]):
        car_stack(s, a, b, [paints[(k + n) % 6] for n in range(3 + k % 3)], 90 if k < 4 else 0)
    for a, b, w in [(-26, 26, 10), (-4, 30, 12), (20, 28, 11), (-28, 6, 9)]:
        heap(s, a, b, w, 5, w * 0.8, "#6E5842", "rust")
    for a, b in [(-10, -4), (-11, 9), (12, 16), (-4, 17)]:
        lamp(s, a, b, colour="#FFD27A")


def wrecking_lane(s):
    """A demolition site: broken concrete, brick ruins, blue hoarding, cones."""
    fence_line(s, "hoarding", -22, 24, 22, 24)
    for a, b, w, h in [(-15, 27, 9, 9), (-4, 28, 10, 12), (7, 27, 9, 7), (17, 26, 8, 10), (-17, 14, 7, 6)]:
        ruin(s, a, b, w, h)
    building(s, 2, 38, 30, 8, 16, "#9A948A", "concrete", roof="#5A5E64")
    s.add("Skip", "Box", "#E0A030", "corrugated", 12, 12, 0.7, (4, 1.4, 2), 90, tiling=(3, 1))
    for a, b, w in [(-14, 22, 6), (14, 20, 5), (-18, 6, 5)]:
        heap(s, a, b, w, 2.5, w * 0.8, "#B08870", "brick")
    for k in range(6):
        cone(s, -10 + (k % 2) * 20, 4 + k * 3)
    for k in range(3):
        tyre_stack(s, 18, 6 + k * 2, 2)
    lamp(s, -13, 14)
    lamp(s, 13, 26)


def appliances(s):
    """The night shift: wet asphalt under lamps, a chain fence and a city skyline."""
    fence_line(s, "chain", -17, 19, 17, 19)
    fence_line(s, "chain", -17, -15, -17, 19)
    for k in range(9):
        a = -32 + k * 8 + s.jitter(1.5)
        h = 10 + (k * 7) % 13
        s.add("Tower", "Box", "#3A4256", "concrete", a, 34 + s.jitter(3), h / 2, (6, h, 6), tiling=(2, h / 3))
    for k, (a, b) in enumerate([(-13, -4), (-13, 6), (-13, 15), (-4, 18), (6, 18), (15, 15)]):
        lamp(s, a, b, colour="#FFF0B0")
    for a, b in [(-12, -1), (-10.6, 0.2), (-12, 4), (-10.8, 5.6), (-12.2, 7.4)]:
        s.add("WhiteGoods", "Box", "#D8DCE0", "paint", a, b, 0.9, (1.0, 1.8, 0.9), s.jitter(30))


def forklift_dock(s):
    """A warehouse loading dock: painted floor, the warehouse with its doors, racks of stock."""
    building(s, -2, 46, 80, 14, 12, "#7A8EA0", "corrugated", roof="#4A5058")
    for k in range(5):
        door(s, -24 + k * 11, 38.9, 6, 7, "#D8B030", 0)
    shelving(s, -11, 30, 10, 0)
    shelving(s, 11, 30, 10, 0)
    shelving(s, -13, 14, 8, 90)
    for a, b, n in [(-8, 20, 6), (-6.5, 21.5, 4), (6, 22, 7), (8, 20.5, 3), (12, 2, 5), (-14, -10, 6)]:
        pallets(s, a, b, n, s.jitter(10))
    fence_line(s, "rail", -18, 26, 18, 26)
    lamp(s, -16, 24)
    lamp(s, 16, 24)


def long_reach(s):
    """A winter yard: snow, dark pines, a snowed-in plank fence and a frozen pond."""
    fence_line(s, "planks", -17, 19, 17, 19)
    fence_line(s, "planks", -17, -15, -17, 19)
    for a, b, size in [(-24, 23, 1.4), (-15, 24, 1.1), (-6, 23, 1.5), (3, 24, 1.2), (11, 22, 1.4), (20, 23, 1.2),
                       (-23, 11, 1.2), (-22, 0, 1.5), (-12, -2, 1.0), (-12.5, 5, 1.2), (18, 15, 1.0)]:
        pine(s, a + s.jitter(0.8), b + s.jitter(0.8), size)
    s.add("Pond", "Cylinder", "#A8C8E0", "metal", -10, -8, 0.02, (5, 0.02, 4))
    lamp(s, 15, 9, colour="#FFE2A0")


# name: (layout, yard (texture, colour, a, b, width, depth, metres per texture) where it has one,
# ground (texture, colour, metres per texture), sky, sun, boundary style)
# sun: (colour, intensity, pitch, yaw, ambient, shadow strength)
LOOKS = {
    "yard01_first_lift": dict(
        layout=first_lift, yard=("ground", "#D8C49C", 0, 3, 30, 30, 10), ground=("grass", "#A8C870", 8),
        sky="#A8D4F0", sun=("#FFE8C4", 1.05, 42, 60, "#8A9080", 0.75), boundary="planks"),
    "yard02_crates": dict(
        layout=crates, yard=("concrete", "#B8BCC0", 0, 0, 40, 40, 8), ground=("asphalt", "#B0B4BC", 6),
        sky="#9CC3E0", sun=("#F4F8FF", 1.0, 56, -20, "#7C8A9E", 0.8), boundary="barrier"),
    "yard03_heavy": dict(
        layout=heavy, yard=("gravel", "#A8A8A0", 0, 4, 28, 26, 5), ground=("mud", "#D0C0A8", 7),
        sky="#B4B8BC", sun=("#DCE0E4", 0.85, 64, 10, "#8C9096", 0.5), boundary="barrier"),
    "loop_tyre_rows": dict(
        layout=tyre_rows, yard=("gravel", "#C8B090", 0, 2, 34, 34, 6), ground=("sand", "#F0DCB8", 6),
        sky="#E8D4A8", sun=("#FFD8A0", 1.1, 62, 120, "#A48C74", 0.8), boundary="chain"),
    "loop_scrap_piles": dict(
        layout=scrap_piles, ground=("gravel", "#C8886A", 5),
        sky="#E8A07A", sun=("#FFB890", 1.05, 30, 150, "#7A6E90", 0.7), boundary="hoarding"),
    "loop_wrecking_lane": dict(
        layout=wrecking_lane, yard=("gravel", "#A89C8C", 0, 10, 22, 36, 6), ground=("concrete", "#A8A098", 4),
        sky="#C4CCD2", sun=("#FFFFFF", 1.1, 48, -60, "#8C8C8C", 0.8), boundary="hoarding"),
    "loop_appliances": dict(
        layout=appliances, yard=("concrete", "#8A90A0", 0, 2, 34, 34, 8), ground=("asphalt", "#8C94A8", 6),
        sky="#1E2A44", sun=("#A8B8FF", 0.85, 60, 200, "#4E5878", 0.7), boundary="chain"),
    "loop_forklift_dock": dict(
        layout=forklift_dock, ground=("dock", "#D0D4CC", 8),
        sky="#A8C8E0", sun=("#FFF4E0", 1.0, 58, 30, "#8A8A84", 0.7), boundary="wall"),
    "loop_long_reach": dict(
        layout=long_reach, ground=("snow", "#FFFFFF", 8),
        sky="#C8D8E8", sun=("#E6F0FF", 1.0, 30, -80, "#98A6C0", 0.65), boundary="planks"),
}
DEFAULT = "loop_scrap_piles"
_current = {"name": DEFAULT}


def use(level):
    """Picks the look for the level built next (the default look for a level without one)."""
    _current["name"] = level if level in LOOKS else DEFAULT


def look():
    return LOOKS[_current["name"]]


def sky():
    return look()["sky"]


def sun():
    colour, intensity, pitch, yaw, ambient, strength = look()["sun"]
    return obj("Sun", (0, 20, 0), [pitch, yaw, 0], None,
               [{"type": "Light", "color": rgba(colour), "intensity": intensity, "shadowStrength": strength,
                 "shadowDistance": 70, "ambientColor": rgba(ambient)}])


def ground_plane(name, view, texture, colour, metres, a0, b0, a1, b1):
    """A plane over a rectangle of the view's frame; its texture keeps to the ground's grid, so
    neighbouring planes of one texture join without a seam."""
    w, d = a1 - a0, b1 - b0
    p = shape(name, "Plane", colour, texture, view.at((a0 + a1) / 2, (b0 + b1) / 2), (0, view.yaw, 0),
              (w / 10, 1, d / 10), (w / metres, d / metres))
    offset = [round((a0 / metres) % 1, 3), round((b0 / metres) % 1, 3)]
    p["components"][0]["material"]["offsets"] = [{"property": "_BaseMap", "offset": offset}]
    return p


def ground_tiles(extent, camera_yaw):
    """The ground's meshes, 2 x `extent` metres across in the camera's frame: the look's yard
    (another ground under the machine) and the level's ground around it, laid side by side so
    that no pixel is drawn twice."""
    texture, colour, metres = look()["ground"]
    view = View(camera_yaw)
    e = extent
    if "yard" not in look():
        return [ground_plane("Tiles", view, texture, colour, metres, -e, -e, e, e)]
    y_tex, y_colour, a, b, w, d, y_metres = look()["yard"]
    a0, a1, b0, b1 = a - w / 2, a + w / 2, b - d / 2, b + d / 2
    return [ground_plane("Yard", view, y_tex, y_colour, y_metres, a0, b0, a1, b1),
            ground_plane("Near", view, texture, colour, metres, -e, -e, e, b0),
            ground_plane("Far", view, texture, colour, metres, -e, b1, e, e),
            ground_plane("Left", view, texture, colour, metres, -e, b0, a0, b1),
            ground_plane("Right", view, texture, colour, metres, a1, b0, e, b1)]


def boundary(centre, half):
    """The outer fence: a square of the look's fence style around `centre` (x, z)."""
    s = Builder(View(0.0, centre), 0)
    corners = [(-half, -half), (half, -half), (half, half), (-half, half)]
    for k in range(4):
        (a0, b0), (a1, b1) = corners[k], corners[(k + 1) % 4]
        fence_line(s, look()["boundary"], a0, b0, a1, b1, post_every=8.0)
    return obj("Fence", children=s.parts)


def yard(camera_yaw, seed):
    """The look's scenery around the yard, laid out in the camera's frame."""
    s = Builder(View(camera_yaw), seed)
    look()["layout"](s)
    return obj("Scenery", children=s.parts)
