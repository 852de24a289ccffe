#!/usr/bin/env python3
"""Draws the web app's home-screen icons: the crane's magnet on the game's yellow, square with
a safe margin (the browser may round or mask the corners), with the interface art's shapes and
PNG writer (tools/ui_art/make_ui_art.py). Run: tools/web/make_icons.py OUT_FOLDER."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui_art"))
import make_ui_art as art  # noqa: E402


def icon(size):
    im = art.Image(size, size)
    s = size / 128  # drawn on a 128-unit square
    im.paint(art.box(64 * s, 64 * s, 64 * s, 64 * s, 0), art.YELLOW,
             gradient=(art.YELLOW, art.ORANGE))
    shape = art.magnet_shape(64 * s, 54 * s, 30 * s, 19 * s)
    im.outlined(shape, art.RED, art.DARK, 4 * s)
    tips = art.union(art.box(34 * s, 78 * s, 9.5 * s, 3.6 * s, 0),
                     art.box(94 * s, 78 * s, 9.5 * s, 3.6 * s, 0))
    im.paint(tips, "#D8DDE2")
    im.paint(art.box(64 * s, 104 * s, 34 * s, 5 * s, 5 * s), art.DARK)  # the junk pile's top
    return im


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for size in (192, 512):
        icon(size).save(os.path.join(out, f"icon-{size}.png"))


if __name__ == "__main__":
    main()
