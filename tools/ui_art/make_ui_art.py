#!/usr/bin/env python3
"""Draws the game's interface art as PNGs under assets/textures/ui/.

Every image is built from signed-distance shapes (circles, rounded boxes, capsules,
polygons) painted in layers with anti-aliased edges, and written by a small zlib PNG
writer, so nothing but the Python standard library is needed. Images that are stretched
over an interface rectangle are drawn at that rectangle's size in reference pixels (the
HUD's 540 x 960 layout), so their corners keep their shape.

Run: tools/ui_art/make_ui_art.py [OUT_DIR]. The output is committed; run it again after
changing a drawing.
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- PNG writer


def write_png(path, width, height, rgba):
    """rgba: bytearray of width * height * 4, top row first."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # filter: none
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- shapes (distance, pixels)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, r=0.0):
    """A rounded box centred at (cx, cy) with half sizes hw, hh and corner radius r."""
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return math.hypot(ox, oy) + min(max(qx, qy), 0.0) - r
    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py = x - ax, y - ay
        vx, vy = bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - r
    return d


def polygon(points):
    pts = list(points)

    def d(x, y):
        best = float("inf")
        inside = False
        n = len(pts)
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            vx, vy = bx - ax, by - ay
            px, py = x - ax, y - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(s, w):
    return lambda x, y: s(x, y) - w


def ring(cx, cy, r, w):
    c = circle(cx, cy, r)
    return lambda x, y: abs(c(x, y)) - w / 2


def arc(cx, cy, r, w, a0, a1):
    """A ring segment between angles a0..a1 (degrees, 0 = right, counter-clockwise, y up)."""
    rg = ring(cx, cy, r, w)
    m = (a0 + a1) / 2
    half = (a1 - a0) / 2

    def d(x, y):
        ang = math.degrees(math.atan2(-(y - cy), x - cx))
        off = (ang - m + 180) % 360 - 180
        if abs(off) <= half:
            return rg(x, y)
        # beyond the ends: distance to the nearer end cap
        best = float("inf")
        for a in (a0, a1):
            ex = cx + r * math.cos(math.radians(a))
            ey = cy - r * math.sin(math.radians(a))
            best = min(best, math.hypot(x - ex, y - ey) - w / 2)
        return best
    return d


# ---------------------------------------------------------------- painting


def hexcolor(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


class Image:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, shape, color, gradient=None):
        """Paints `shape` over the image. gradient: (top colour, bottom colour) across the
        shape's rows instead of one colour."""
        r, g, b, a = hexcolor(color) if isinstance(color, str) else color
        top = bot = None
        if gradient:
            top = hexcolor(gradient[0]) if isinstance(gradient[0], str) else gradient[0]
            bot = hexcolor(gradient[1]) if isinstance(gradient[1], str) else gradient[1]
        for y in range(self.h):
            cy = y + 0.5
            if gradient:
                t = y / max(1, self.h - 1)
                r, g, b, a = (top[i] + (bot[i] - top[i]) * t for i in range(4))
            row = y * self.w
            for x in range(self.w):
                d = shape(x + 0.5, cy)
                if d >= 0.5:
                    continue
                cov = 1.0 if d <= -0.5 else 0.5 - d
                sa = a * cov
                p = self.px[row + x]
                da = p[3]
                oa = sa + da * (1 - sa)
                if oa <= 0:
                    continue
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * sa + p[i] * da * (1 - sa)) / oa
                p[3] = oa

    def erase(self, shape):
        for y in range(self.h):
            row = y * self.w
            for x in range(self.w):
                d = shape(x + 0.5, y + 0.5)
                if d >= 0.5:
                    continue
                cov = 1.0 if d <= -0.5 else 0.5 - d
                self.px[row + x][3] *= 1 - cov

    def outlined(self, shape, fill, outline, width, gradient=None):
        self.paint(grow(shape, width), outline)
        self.paint(shape, fill, gradient)

    def save(self, path):
        out = bytearray()
        for p in self.px:
            out += bytes(max(0, min(255, round(c * 255))) for c in p)
        write_png(path, self.w, self.h, out)


# ---------------------------------------------------------------- palette

DARK = "#1F2630"
WHITE = "#FFFFFF"
YELLOW = "#FFC21A"
ORANGE = "#F28C1B"
GREEN = "#46C35A"
RED = "#E5483C"
BLUE = "#3D8FE0"
GREY = "#8E969E"

# ---------------------------------------------------------------- backgrounds


def button(w, h, top, bottom, edge, radius):
    """A rounded button with a darker lip along its bottom and a light sheen on top."""
    im = Image(w, h)
    cx, cy = w / 2, h / 2
    im.paint(box(cx, cy, w / 2 - 1, h / 2 - 1, radius), edge)
    im.paint(box(cx, cy - 3, w / 2 - 4, h / 2 - 6, radius - 3), top, gradient=(top, bottom))
    im.paint(box(cx, h * 0.28, w / 2 - 12, h * 0.1, min(radius - 6, h * 0.1)), (1, 1, 1, 0.22))
    return im


def panel(w, h, radius=28):
    im = Image(w, h)
    cx, cy = w / 2, h / 2
    im.paint(box(cx, cy, w / 2 - 1, h / 2 - 1, radius), hexcolor("#0E1319", 0.92))
    im.paint(box(cx, cy, w / 2 - 5, h / 2 - 5, radius - 4), hexcolor("#2B3542", 0.96),
             gradient=(hexcolor("#34404F", 0.97), hexcolor("#222A34", 0.97)))
    im.paint(ring_box(cx, cy, w / 2 - 9, h / 2 - 9, radius - 8, 2), (1, 1, 1, 0.10))
    return im


def ring_box(cx, cy, hw, hh, r, w):
    b = box(cx, cy, hw, hh, r)
    return lambda x, y: abs(b(x, y)) - w / 2


def pill(w, h):
    im = Image(w, h)
    im.paint(box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1), hexcolor("#0E1319", 0.70))
    return im


def bar_back(w, h):
    im = Image(w, h)
    im.paint(box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1), hexcolor("#0E1319", 0.85))
    im.paint(box(w / 2, h / 2, w / 2 - 4, h / 2 - 4, h / 2 - 4), hexcolor("#3A4450", 0.9))
    return im


def bar_fill(w, h, top, bottom):
    im = Image(w, h)
    im.paint(box(w / 2, h / 2, w / 2 - 4, h / 2 - 4, h / 2 - 4), top, gradient=(top, bottom))
    im.paint(box(w / 2, h * 0.32, w / 2 - 10, h * 0.09, h * 0.09), (1, 1, 1, 0.3))
    return im


# ---------------------------------------------------------------- icons (drawn on 128 x 128)

S = 128


def icon_power():
    im = Image(S, S)
    bolt = polygon([(72, 8), (26, 72), (58, 72), (48, 120), (102, 50), (68, 50), (84, 8)])
    im.outlined(bolt, YELLOW, DARK, 6, gradient=("#FFE066", ORANGE))
    return im


def icon_length():
    """The crane's arm reaching out: a boom with a double arrow under it."""
    im = Image(S, S)
    arm = union(capsule(18, 44, 110, 44, 10), capsule(104, 44, 104, 70, 5), box(104, 78, 12, 6, 3))
    im.outlined(arm, YELLOW, DARK, 5)
    arrow = union(capsule(22, 104, 106, 104, 5),
                  polygon([(10, 104), (30, 88), (30, 120)]),
                  polygon([(118, 104), (98, 88), (98, 120)]))
    im.outlined(arrow, WHITE, DARK, 5)
    return im


def magnet_shape(cx, cy, r, w):
    """A horseshoe magnet opening downwards: an upper half ring and two legs."""
    half = arc(cx, cy, r, w, 0, 180)
    leg_l = box(cx - r, cy + r * 0.45, w / 2, r * 0.45, 0)
    leg_r = box(cx + r, cy + r * 0.45, w / 2, r * 0.45, 0)
    return union(half, leg_l, leg_r)


def magnet(im, cx, cy, r, w):
    shape = magnet_shape(cx, cy, r, w)
    im.outlined(shape, RED, DARK, 5)
    tip_l = box(cx - r, cy + r * 0.8, w / 2, r * 0.12, 0)
    tip_r = box(cx + r, cy + r * 0.8, w / 2, r * 0.12, 0)
    im.paint(union(tip_l, tip_r), "#D8DDE2")


def icon_size():
    im = Image(S, S)
    magnet(im, 64, 58, 34, 22)
    for sx in (-1, 1):  # arrows pointing out, left and right
        x0 = 64 + sx * 8
        im.outlined(polygon([(x0 + sx * 50, 108), (x0 + sx * 36, 98), (x0 + sx * 36, 118)]), WHITE, DARK, 4)
        im.outlined(capsule(x0, 108, x0 + sx * 38, 108, 4), WHITE, DARK, 4)
    return im


def gas_can(im, ox=0, oy=0, scale=1.0, color=RED):
    def p(x, y):
        return (ox + x * scale, oy + y * scale)
    body = polygon([p(28, 36), p(50, 18), p(100, 18), p(108, 26), p(108, 116), p(28, 116)])
    handle = minus(box(*p(76, 26), 20 * scale, 12 * scale, 6 * scale), box(*p(76, 28), 12 * scale, 5 * scale, 2 * scale))
    spout = capsule(*p(30, 30), *p(14, 12), 7 * scale)
    im.outlined(union(body, spout, handle), color, DARK, 5 * scale)
    im.paint(box(*p(68, 78), 28 * scale, 26 * scale, 6 * scale), (0, 0, 0, 0.18))
    im.paint(capsule(*p(50, 62), *p(50, 96), 4 * scale), (1, 1, 1, 0.35))


def icon_gas():
    im = Image(S, S)
    gas_can(im)
    return im


def icon_tank():
    """A big gas can with a plus: the larger tank."""
    im = Image(S, S)
    gas_can(im, 0, 6, 0.92, "#3FA34D")
    plus = union(box(98, 30, 20, 7, 3), box(98, 30, 7, 20, 3))
    im.outlined(plus, WHITE, DARK, 4)
    return im


def coin(im, cx, cy, r):
    im.paint(circle(cx, cy, r), "#8A5A00")
    im.paint(circle(cx, cy - 2, r - 4), YELLOW, gradient=("#FFE680", "#E89A00"))
    im.paint(ring(cx, cy - 2, r * 0.7, 4), "#C98200")
    # a dollar sign of strokes: an S of two arcs and a bar through it
    s = union(arc(cx, cy - 2 - r * 0.2, r * 0.26, 7, 20, 270), arc(cx, cy - 2 + r * 0.2, r * 0.26, 7, 200, 450 - 360 + 360),
              capsule(cx, cy - 2 - r * 0.62, cx, cy - 2 + r * 0.62, 3.5))
    im.paint(s, "#A86A00")


def icon_coin():
    im = Image(S, S)
    coin(im, 64, 64, 60)
    return im


def icon_money():
    """The money multiplier: a stack of coins with a green arrow going up."""
    im = Image(S, S)
    for k, y in enumerate((104, 90, 76)):
        im.outlined(box(50, y, 40, 9, 8), YELLOW, DARK, 4, gradient=("#FFE680", "#E89A00"))
    coin(im, 50, 46, 30)
    arrow = union(polygon([(100, 8), (126, 44), (74, 44)]), box(100, 76, 11, 34, 3))
    im.outlined(arrow, GREEN, DARK, 4)
    return im


def icon_alert():
    """Low gas: a red warning triangle with an exclamation mark."""
    im = Image(S, S)
    tri = polygon([(64, 8), (122, 114), (6, 114)])
    im.outlined(tri, RED, WHITE, 6)
    im.paint(capsule(64, 44, 64, 80, 8), WHITE)
    im.paint(circle(64, 98, 8), WHITE)
    return im


def icon_gear():
    im = Image(S, S)
    shapes = []
    for k in range(8):
        a = math.radians(k * 45)
        ca, sa = math.cos(a), math.sin(a)
        shapes.append(capsule(64 - ca * 44, 64 - sa * 44, 64 + ca * 44, 64 + sa * 44, 11))
    g = minus(union(circle(64, 64, 38), *shapes), circle(64, 64, 15))
    im.paint(circle(64, 64, 62), hexcolor("#0E1319", 0.7))
    im.outlined(g, "#E8ECEF", DARK, 4)
    return im


def note(im, color):
    n = union(circle(44, 92, 16), circle(92, 80, 16), capsule(58, 92, 58, 26, 4), capsule(106, 80, 106, 16, 4),
              polygon([(54, 20), (110, 8), (110, 26), (54, 38)]))
    im.outlined(n, color, DARK, 5)


def speaker(im, color):
    sp = polygon([(16, 48), (40, 48), (70, 20), (70, 108), (40, 80), (16, 80)])
    im.outlined(sp, color, DARK, 5)


def badge(im, on):
    im.paint(circle(64, 64, 62), GREEN if on else GREY)
    im.paint(circle(64, 64, 56), hexcolor("#FFFFFF", 0.12))


def icon_sound(on):
    im = Image(S, S)
    badge(im, on)
    speaker(im, WHITE)
    if on:
        im.paint(arc(70, 64, 20, 7, -50, 50), WHITE)
        im.paint(arc(70, 64, 36, 7, -50, 50), WHITE)
    else:
        im.paint(union(capsule(82, 46, 112, 82, 5), capsule(112, 46, 82, 82, 5)), WHITE)
    return im


def icon_music(on):
    im = Image(S, S)
    badge(im, on)
    note(im, WHITE)
    if not on:
        im.paint(capsule(20, 20, 108, 108, 6), RED)
    return im


def icon_vibration(on):
    im = Image(S, S)
    badge(im, on)
    phone = minus(box(64, 64, 22, 38, 7), box(64, 60, 15, 26, 2))
    im.paint(phone, WHITE)
    if on:
        for sx in (-1, 1):
            im.paint(capsule(64 + sx * 34, 44, 64 + sx * 34, 84, 4), WHITE)
            im.paint(capsule(64 + sx * 46, 52, 64 + sx * 46, 76, 4), WHITE)
    else:
        im.paint(capsule(22, 22, 106, 106, 6), RED)
    return im


def icon_music_plain():
    im = Image(S, S)
    note(im, WHITE)
    return im


def icon_sound_plain():
    im = Image(S, S)
    speaker(im, WHITE)
    im.paint(arc(70, 64, 22, 7, -50, 50), WHITE)
    im.paint(arc(70, 64, 38, 7, -50, 50), WHITE)
    return im


def icon_vibration_plain():
    im = Image(S, S)
    im.paint(minus(box(64, 64, 22, 38, 7), box(64, 60, 15, 26, 2)), WHITE)
    for sx in (-1, 1):
        im.paint(capsule(64 + sx * 34, 44, 64 + sx * 34, 84, 4), WHITE)
        im.paint(capsule(64 + sx * 46, 52, 64 + sx * 46, 76, 4), WHITE)
    return im


def icon_ad():
    """The rewarded-video mark: a play triangle on a small screen."""
    im = Image(S, S)
    im.outlined(box(64, 64, 56, 42, 12), "#FFFFFF", DARK, 5)
    im.paint(polygon([(50, 40), (90, 64), (50, 88)]), ORANGE)
    return im


def icon_close():
    im = Image(S, S)
    im.outlined(circle(64, 64, 56), RED, DARK, 5)
    im.paint(union(capsule(40, 40, 88, 88, 8), capsule(88, 40, 40, 88, 8)), WHITE)
    return im


def icon_garage():
    """The permanent shop: a wrench over a round badge."""
    im = Image(S, S)
    im.outlined(circle(64, 64, 56), BLUE, DARK, 5)
    handle = capsule(44, 88, 80, 52, 9)
    head = minus(circle(86, 44, 22), union(box(98, 32, 9, 9, 0), polygon([(92, 26), (112, 22), (108, 44)])))
    im.paint(union(handle, head), WHITE)
    return im


def icon_play():
    im = Image(S, S)
    im.paint(polygon([(30, 16), (112, 64), (30, 112)]), WHITE)
    return im


def joystick_base():
    n = 256
    im = Image(n, n)
    im.paint(circle(n / 2, n / 2, n / 2 - 2), hexcolor("#0E1319", 0.35))
    im.paint(ring(n / 2, n / 2, n / 2 - 8, 8), (1, 1, 1, 0.55))
    for k in range(4):  # direction marks
        a = math.radians(k * 90)
        cx, cy = n / 2 + math.cos(a) * (n / 2 - 34), n / 2 + math.sin(a) * (n / 2 - 34)
        tip = (cx + math.cos(a) * 12, cy + math.sin(a) * 12)
        l = (cx + math.cos(a + 2.3) * 12, cy + math.sin(a + 2.3) * 12)
        r = (cx + math.cos(a - 2.3) * 12, cy + math.sin(a - 2.3) * 12)
        im.paint(polygon([tip, l, r]), (1, 1, 1, 0.6))
    return im


def joystick_handle():
    n = 128
    im = Image(n, n)
    im.paint(circle(64, 68, 58), hexcolor("#0E1319", 0.4))
    im.paint(circle(64, 62, 56), "#F4F6F8", gradient=("#FFFFFF", "#B9C2CB"))
    im.paint(ring(64, 62, 40, 4), hexcolor("#7D8893", 0.6))
    return im


def hand():
    """A pointing hand (index finger up), white with a dark outline: the tutorial pointer."""
    im = Image(S, S)
    finger = capsule(52, 14, 52, 70, 11)
    palm = box(66, 92, 32, 28, 14)
    knuckles = union(circle(70, 66, 11), circle(86, 70, 10), circle(99, 76, 9))
    thumb = capsule(36, 80, 22, 62, 10)
    shape = union(finger, palm, knuckles, thumb)
    im.outlined(shape, "#FFF4E6", DARK, 5)
    im.paint(capsule(64, 64, 64, 76, 1.5), hexcolor("#1F2630", 0.5))
    im.paint(capsule(79, 68, 79, 80, 1.5), hexcolor("#1F2630", 0.5))
    return im


def cursor():
    n = 40
    im = Image(n, n)
    arrow = polygon([(3, 3), (3, 31), (11, 24), (17, 37), (23, 34), (17, 22), (28, 22)])
    im.outlined(arrow, WHITE, "#101010", 2.2)
    return im


def level_badge():
    n = 64
    im = Image(n, n)
    im.paint(circle(32, 32, 31), WHITE)
    im.paint(circle(32, 32, 27), "#2B3542")
    return im


def icon_retry():
    """Start again: a round arrow on a blue badge."""
    im = Image(S, S)
    im.outlined(circle(64, 64, 56), BLUE, DARK, 5)
    im.paint(arc(64, 64, 28, 12, -30, 250), WHITE)
    im.paint(polygon([(78, 20), (106, 40), (74, 58)]), WHITE)
    return im


def flag():
    """The goal flag at the end of the progress bar."""
    im = Image(S, S)
    im.outlined(capsule(34, 14, 34, 118, 5), "#D8DDE2", DARK, 4)
    cloth = polygon([(38, 14), (112, 36), (38, 62)])
    im.outlined(cloth, RED, DARK, 4)
    return im


# ---------------------------------------------------------------- the set


def art():
    """Name -> drawing function. Sizes of the stretched pieces follow the HUD layout."""
    return {
        "button_play": lambda: button(280, 100, "#6BE07A", "#2F9E43", "#1C6B2B", 40),
        "button_green": lambda: button(300, 90, "#6BE07A", "#2F9E43", "#1C6B2B", 34),
        "button_orange": lambda: button(300, 90, "#FFC24A", "#F07F12", "#A4540A", 34),
        "button_blue": lambda: button(200, 64, "#6AB0F0", "#2F74C4", "#1D4D86", 26),
        "button_upgrade": lambda: button(112, 148, "#FFD45A", "#F29A12", "#A8620A", 22),
        "button_perma": lambda: button(170, 200, "#7FC0F5", "#2F74C4", "#1D4D86", 26),
        "panel": lambda: panel(460, 560),
        "panel_small": lambda: panel(300, 300, 24),
        "pill": lambda: pill(200, 60),
        "bar_back": lambda: bar_back(360, 30),
        "bar_fill_progress": lambda: bar_fill(360, 30, "#8BF07A", "#2FA33F"),
        "bar_fill_gas": lambda: bar_fill(360, 30, "#FFD36A", "#F0780F"),
        "icon_power": icon_power,
        "icon_length": icon_length,
        "icon_size": icon_size,
        "icon_gas": icon_gas,
        "icon_tank": icon_tank,
        "icon_money": icon_money,
        "coin": icon_coin,
        "gas_can": icon_gas,
        "alert": icon_alert,
        "gear": icon_gear,
        "sound_on": lambda: icon_sound(True),
        "sound_off": lambda: icon_sound(False),
        "music_on": lambda: icon_music(True),
        "music_off": lambda: icon_music(False),
        "vibration_on": lambda: icon_vibration(True),
        "vibration_off": lambda: icon_vibration(False),
        "icon_music": icon_music_plain,
        "icon_sound": icon_sound_plain,
        "icon_vibration": icon_vibration_plain,
        "icon_ad": icon_ad,
        "icon_close": icon_close,
        "icon_garage": icon_garage,
        "icon_play": icon_play,
        "joystick_base": joystick_base,
        "joystick_handle": joystick_handle,
        "hand": hand,
        "cursor": cursor,
        "level_badge": level_badge,
        "icon_retry": icon_retry,
        "flag": flag,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "textures", "ui")
    only = set(sys.argv[2:])
    os.makedirs(out, exist_ok=True)
    for name, draw in art().items():
        if only and name not in only:
            continue
        draw().save(os.path.join(out, name + ".png"))
        print(name)


if __name__ == "__main__":
    main()
