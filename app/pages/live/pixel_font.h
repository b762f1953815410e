#pragma once

class QFont;
class QWidget;

// Gives the widget a copy of `font` whose pixel size is `size`, or, for a size
// of 0, the widget's current point size: the forms record pixel sizes as point
// sizes. A size that is not above 0 leaves the widget alone.
void applyPixelFont(QWidget* widget, QFont font, double size = 0);
