#pragma once

class QFont;
class QWidget;

// Gives the widget `font` at `size` pixels; with size 0 the widget's own point
// size (as the form records it) becomes the pixel size. A size that is not above
// 0 leaves the widget as it is.
void applyPixelFont(QWidget* widget, QFont font, double size);
