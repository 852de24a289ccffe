#!/usr/bin/env python3
"""Writes the junkyard's world textures (PNG) into assets/textures/.

Every texture is made from a seeded noise so a rerun gives the same bytes. Run from the
repository root: python3 tools/textures/make_textures.py
"""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 128


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b) tuples of 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Noise:
    """Tileable value noise on a SIZE x SIZE grid."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, x, y):
        fx = x / SIZE * self.cells
        fy = y / SIZE * self.cells
        x0, y0 = int(fx) % self.cells, int(fy) % self.cells
        x1, y1 = (x0 + 1) % self.cells, (y0 + 1) % self.cells
        tx, ty = fx - int(fx), fy - int(fy)
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        top = self.grid[y0][x0] * (1 - tx) + self.grid[y0][x1] * tx
        bottom = self.grid[y1][x0] * (1 - tx) + self.grid[y1][x1] * tx
        return top * (1 - ty) + bottom * ty


def fractal(seed, x, y, octaves=(4, 8, 16, 32)):
    total, weight, amp = 0.0, 0.0, 1.0
    for i, cells in enumerate(octaves):
        total += Noise.cache(seed + i, cells).at(x, y) * amp
        weight += amp
        amp *= 0.5
    return total / weight


_cache = {}


def _cached(seed, cells):
    key = (seed, cells)
    if key not in _cache:
        _cache[key] = Noise(seed, cells)
    return _cache[key]


Noise.cache = staticmethod(_cached)


def clamp(v):
    return max(0, min(255, int(v)))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def image(fn):
    return [[fn(x, y) for x in range(SIZE)] for y in range(SIZE)]


def rust(x, y):
    n = fractal(11, x, y)
    spots = fractal(12, x, y, (8, 16, 32))
    base = mix((120, 62, 30), (176, 96, 44), n)
    if spots > 0.62:
        base = mix(base, (70, 40, 26), (spots - 0.62) * 3)
    return base


def wood(x, y):
    plank = y // 32
    grain = math.sin((x * 0.09 + fractal(20 + plank, x, y) * 6.0)) * 0.5 + 0.5
    base = mix((128, 86, 48), (170, 122, 72), grain * 0.7 + fractal(21, x, y) * 0.3)
    if y % 32 in (0, 1):
        base = mix(base, (60, 40, 22), 0.8)
    return base


def ground(x, y):
    n = fractal(30, x, y)
    pebbles = fractal(31, x, y, (16, 32))
    base = mix((96, 86, 70), (132, 118, 94), n)
    if pebbles > 0.7:
        base = mix(base, (146, 138, 124), (pebbles - 0.7) * 3)
    if pebbles < 0.3:
        base = mix(base, (74, 64, 52), (0.3 - pebbles) * 2)
    return base


def concrete(x, y):
    n = fractal(40, x, y, (8, 16, 32, 64))
    base = mix((150, 150, 146), (186, 186, 180), n)
    if x % 64 in (0, 1) or y % 64 in (0, 1):
        base = mix(base, (110, 110, 106), 0.7)
    return base


def stripes(x, y):
    band = ((x + y) // 16) % 2
    base = (230, 182, 30) if band == 0 else (36, 34, 32)
    return mix(base, (90, 80, 60), fractal(50, x, y) * 0.25)


def metal(x, y):
    streak = Noise.cache(60, 64).at(x * 0.1, y * 2) * 0.5 + fractal(61, x, y) * 0.5
    return mix((120, 126, 132), (176, 182, 188), streak)


def rubber(x, y):
    tread = 1.0 if (x // 8) % 2 == 0 else 0.55
    n = fractal(70, x, y) * 0.3
    return mix((22, 22, 24), (64, 64, 66), tread * 0.5 + n)


def paint(x, y):
    """White paint with scratches and rust spots; tinted by the material colour."""
    n = fractal(80, x, y)
    base = mix((206, 206, 206), (246, 246, 246), n)
    spots = fractal(81, x, y, (16, 32, 64))
    if spots > 0.7:
        base = mix(base, (150, 90, 50), (spots - 0.7) * 3.3)
    if (x * 3 + y * 7) % 97 == 0:
        base = (120, 120, 120)
    return base


def belt(x, y):
    ridge = (y // 8) % 2
    base = (46, 46, 48) if ridge == 0 else (70, 70, 72)
    return mix(base, (30, 30, 30), fractal(90, x, y) * 0.3)


def grass(x, y):
    n = fractal(100, x, y, (8, 16, 32, 64))
    return mix((70, 96, 48), (112, 136, 64), n)


def asphalt(x, y):
    """Worn asphalt: fine grain, darker patches and a few pale chips."""
    n = fractal(110, x, y, (8, 16, 32, 64))
    base = mix((52, 54, 58), (84, 86, 90), n)
    patch = fractal(111, x, y, (4, 8))
    if patch > 0.64:
        base = mix(base, (34, 35, 38), (patch - 0.64) * 3)
    if Noise.cache(112, 64).at(x * 2 % SIZE, y * 2 % SIZE) > 0.95:
        base = mix(base, (150, 150, 146), 0.6)
    return base


def sand(x, y):
    """Pale sand with wind ripples."""
    n = fractal(120, x, y)
    ripple = math.sin((y + fractal(121, x, y, (4, 8)) * 40) * 2 * math.pi / 16) * 0.5 + 0.5
    return mix((196, 170, 124), (232, 208, 160), n * 0.6 + ripple * 0.4)


def mud(x, y):
    """Dark wet mud: clods, ruts and puddles that catch the sky."""
    n = fractal(130, x, y)
    base = mix((62, 46, 32), (110, 86, 60), n)
    clods = fractal(132, x, y, (16, 32, 64))
    if clods > 0.6:
        base = mix(base, (128, 104, 74), (clods - 0.6) * 2.5)
    wet = fractal(131, x, y, (4, 8, 16))
    if wet > 0.6:
        base = mix(base, (70, 78, 84), min(1.0, (wet - 0.6) * 6))
    return base


def snow(x, y):
    """Packed snow, white with soft blue shade in the hollows."""
    n = fractal(140, x, y, (4, 8, 16, 32))
    base = mix((196, 206, 222), (250, 252, 255), n)
    drift = fractal(141, x, y, (8, 16, 32))
    if drift < 0.4:
        base = mix(base, (178, 192, 214), (0.4 - drift) * 2.5)
    return base


def brick(x, y):
    """Red brick in running bond: 32 x 16 bricks with mortar joints."""
    row = y // 16
    shift = 16 if row % 2 else 0
    col = ((x + shift) % SIZE) // 32
    shade = Noise.cache(150, 16).grid[row % 16][col % 16]
    base = mix((132, 58, 40), (176, 86, 58), shade * 0.7 + fractal(151, x, y) * 0.3)
    if y % 16 in (0, 1) or (x + shift) % 32 in (0, 1):
        base = mix(base, (170, 164, 150), 0.85)
    return base


def gravel(x, y):
    """Loose grey gravel; tinted by the material colour."""
    n = fractal(160, x, y, (16, 32, 64))
    base = mix((110, 108, 104), (176, 172, 166), n)
    dark = Noise.cache(161, 64).at(x, y)
    if dark < 0.25:
        base = mix(base, (70, 68, 64), (0.25 - dark) * 3)
    return base


def dock(x, y):
    """Painted warehouse floor: pale slabs, joints every 64 texels, scuffs."""
    n = fractal(170, x, y, (8, 16, 32))
    base = mix((168, 176, 170), (198, 204, 198), n)
    scuff = fractal(171, x, y, (4, 8, 16))
    if scuff > 0.66:
        base = mix(base, (120, 122, 116), (scuff - 0.66) * 2.5)
    if x % 64 in (0, 1) or y % 64 in (0, 1):
        base = mix(base, (96, 100, 96), 0.7)
    return base


def corrugated(x, y):
    """Ribbed sheet metal, ribs along y every 8 texels; white so the colour paints it."""
    rib = math.cos(x * 2 * math.pi / 8) * 0.5 + 0.5
    n = fractal(180, x, y, (8, 16, 32))
    base = mix((150, 150, 150), (236, 236, 236), rib * 0.7 + n * 0.3)
    stain = fractal(181, x, y, (4, 8, 16))
    if stain > 0.68:
        base = mix(base, (150, 96, 60), (stain - 0.68) * 2.5)
    return base


def leaves(x, y):
    """Foliage: clumps of light and dark green."""
    n = fractal(190, x, y, (8, 16, 32, 64))
    clump = Noise.cache(191, 32).at(x, y)
    return mix((40, 78, 34), (104, 150, 62), n * 0.5 + clump * 0.5)


TEXTURES = {
    "rust": rust,
    "wood": wood,
    "ground": ground,
    "concrete": concrete,
    "stripes": stripes,
    "metal": metal,
    "rubber": rubber,
    "paint": paint,
    "belt": belt,
    "grass": grass,
    "asphalt": asphalt,
    "sand": sand,
    "mud": mud,
    "snow": snow,
    "brick": brick,
    "gravel": gravel,
    "dock": dock,
    "corrugated": corrugated,
    "leaves": leaves,
}


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "assets", "textures")
    os.makedirs(out, exist_ok=True)
    for name, fn in TEXTURES.items():
        write_png(os.path.join(out, name + ".png"), SIZE, SIZE, image(fn))
    print(f"wrote {len(TEXTURES)} textures to {out}")


if __name__ == "__main__":
    main()
