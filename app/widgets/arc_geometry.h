#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>

// The pixels of a band between two radii about a centre that a changed arc
// sweeps: used to repaint only what an animated arc changes.

// The rectangle holding the part of the circular band about `centre`, between
// `innerRadius` and `outerRadius`, that lies between the angles `fromDegrees`
// and `toDegrees` (counter-clockwise from three o'clock, in either order), one
// pixel to spare on each side for antialiasing.
QRect bandSectorBounds(QPointF centre, double innerRadius, double outerRadius, double fromDegrees, double toDegrees);

// `span` (sixteenths of a degree) rounded to the nearest whole number of
// `step`s: an animated arc moved on by less than its edge can show would
// repaint for nothing, at every frame of the animation.
int spanInSteps(double span, int step);

// The pixels of the disc of `radius` about `centre`, rounded out to whole pixels.
QRegion discRegion(QPointF centre, double radius);

// `region` grown to whole strips of `rows` rows from the top of the plane:
// each strip holds, side by side, the spans any of its rows holds, merged
// where they meet. A ring's region then holds a rectangle or two a strip, not
// one a row: each repaint copies, moves and intersects a widget's mask, and
// clips its painter to it.
QRegion inStrips(QRegion const& region, int rows);
// The strips a gauge's mask is grown to: a few pixels at most beyond its band.
constexpr int kMaskStripRows = 8;

class QPainter;

// Draws the arc of `arc` from `start` over `span` (sixteenths of a degree, as
// QPainter::drawArc) with the painter's pen; where only `area` is to be drawn,
// strokes only the parts of the arc within the angles `area` spans about the
// centre, since a stroke costs with its whole length, wherever it is clipped.
// The parts are cut at quarter turns, where the whole arc's curves meet, so
// that they draw the whole arc's pixels. An empty `area` draws it all.
void drawArcWithin(QPainter& painter, QRectF const& arc, int start, int span, QRectF const& area);
