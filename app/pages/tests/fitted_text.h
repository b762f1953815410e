// Numbers that keep every digit: a value wider than its place is drawn
// smaller instead of being cut.
#pragma once

class QLabel;
class QString;

// Sets `text` in the label's font at the largest pixel size up to `pixelSize`
// at which it is at most `room` pixels wide (the label's own width when `room`
// is 0 or less).
void setFittedText(QLabel* label, QString const& text, int pixelSize, int room = 0);
