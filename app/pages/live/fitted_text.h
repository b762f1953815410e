// Numbers that keep every digit: a value wider than its place is drawn
// smaller instead of being cut.
#pragma once

#include <QPointF>

class QLabel;
class QString;

// Sets `text` in the label's font at the largest pixel size up to `pixelSize`
// at which it is at most `room` pixels wide (the label's own width when `room`
// is 0 or less).
void setFittedText(QLabel* label, QString const& text, int pixelSize, int room = 0);

// Sets `text` in the label's font at the largest pixel size up to `pixelSize`
// at which its glyphs, placed as the label centres them, lie inside the circle
// of `radius` about `centre` (in the label's coordinates): a value on a dial.
void setFittedTextInCircle(QLabel* label, QString const& text, int pixelSize, QPointF centre, double radius);

// Narrows the label's contents, about their centre, to one line of its font at
// `pixelSize`, at most `width` pixels wide: the place its centred value takes.
// A label repaints its whole contents at each new text, and with them what
// lies beneath and over them there, while a live value changes at each sample.
void narrowToOneLine(QLabel* label, int pixelSize, int width);
