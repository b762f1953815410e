#!/usr/bin/python3
"""Builds the program's icon font src/korvi.ttf from our glyph drawings in
icons/: each icons/<hex>.svg becomes the glyph of the private-use code point
U+<hex>. Needs FontForge's Python module (Debian's python3-fontforge), hence
the system Python. Run it again after changing a drawing and commit the font."""
import pathlib
import sys

import fontforge

here = pathlib.Path(__file__).resolve().parent.parent
drawings = sorted((here / "icons").glob("e*.svg"))
if not drawings:
    sys.exit("no glyph drawings in " + str(here / "icons"))

font = fontforge.font()
font.fontname = "korvi-icons"
font.familyname = "korvi"
font.fullname = "korvi icons"
font.copyright = "Drawn for Korvi"
font.em = 1000
font.ascent = 800
font.descent = 200
for drawing in drawings:
    glyph = font.createChar(int(drawing.stem, 16), "uni" + drawing.stem.upper())
    glyph.importOutlines(str(drawing))
    glyph.removeOverlap()
    glyph.correctDirection()
    glyph.width = 1000
space = font.createChar(0x20, "space")
space.width = 300
font.generate(str(here / "src" / "korvi.ttf"))
print(f"korvi.ttf: {len(drawings)} glyphs")
