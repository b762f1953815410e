// Checks on the icon-font glyphs the pages show, for the tests.
#pragma once

#include <QStringList>

class QWidget;

// Every private-use character shown by a label or button under `root` that does not
// draw from the icon font: the widget is not in that font, or the font lacks the glyph.
// One "label U+XXXX" entry each; empty when every glyph draws.
QStringList glyphsNotInTheIconFont(QWidget const& root);

// Where the ink of icon-font glyph `code` lies: above 0 when most of it is in the
// lower half of the drawing (an arrow pointing down), below 0 when in the upper half.
double glyphInkBelowMiddle(char32_t code);

// The ink of icon-font glyph `code` right of its middle less the ink left of it, as a
// share of all its ink: near 0 for a drawing as wide on both sides (a medal, a camera),
// far from it for one that leans (an arrow, rising bars).
double glyphInkRightOfMiddleShare(char32_t code);
