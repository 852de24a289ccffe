#!/usr/bin/python3
"""Stages the assets of the web build's first package: every asset but the sounds (their own
package, fetched after the first frame) and the READMEs, with each TrueType font cut down to
the code points the text atlas bakes (engine/render/FontAtlas.cpp), outlines, metrics and
kerning unchanged; `make web-test` checks that the cut font bakes the same atlas. Needs
Debian's python3-fonttools (hence /usr/bin/python3).
Run: tools/web/stage_assets.py ASSETS OUT STAMP (OUT is replaced; STAMP touched when done)."""
import os
import shutil
import sys

import logging

from fontTools import subset

logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops are no fault

# FontAtlas's code points: Latin-1 and a few symbols.
CODEPOINTS = (list(range(32, 127)) + list(range(160, 256)) +
              [0x20AC, 0x2022, 0x2026, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2190,
               0x2191, 0x2192, 0x2193, 0x2605, 0x2713])


def cut_font(src, dst):
    options = subset.Options()
    options.layout_features = ["*"]
    options.hinting = False  # the atlas is baked from the outlines alone
    options.notdef_outline = True
    options.legacy_kern = True
    options.name_IDs = ["*"]
    font = subset.load_font(src, options)
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=CODEPOINTS)
    cutter.subset(font)
    subset.save_font(font, dst, options)


def main():
    assets, out, stamp = sys.argv[1:4]
    if os.path.isdir(out):
        shutil.rmtree(out)
    skip = shutil.ignore_patterns("README.md")
    shutil.copytree(assets, out, ignore=lambda d, names: (
        skip(d, names) | ({"sounds"} if os.path.samefile(d, assets) else set())))
    for folder, _, names in os.walk(out):
        for name in names:
            if name.lower().endswith(".ttf"):
                path = os.path.join(folder, name)
                cut_font(os.path.join(assets, os.path.relpath(path, out)), path)
    with open(stamp, "w") as f:
        f.write("staged\n")


if __name__ == "__main__":
    main()
