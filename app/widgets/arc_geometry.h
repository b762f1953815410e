#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRegion>

// The pixels of a band between two radii about a centre that a changed arc
// sweeps: used to repaint only what an animated arc changes.

// The point `radius` from `centre` at `degrees` counter-clockwise from three
// o'clock, on a screen whose y grows downwards.
QPointF pointOnCircle(QPointF centre, double radius, double degrees);

// The rectangle holding the part of the circular band about `centre`, between
// `innerRadius` and `outerRadius`, that lies between the angles `fromDegrees`
// and `toDegrees` (counter-clockwise from three o'clock, in either order), one
// pixel to spare on each side for antialiasing.
QRect bandSectorBounds(QPointF centre, double innerRadius, double outerRadius, double fromDegrees, double toDegrees);

// `span` (sixteenths of a degree) rounded to the nearest whole number of
// `step`s: an animated arc moved on by less than its edge can show would
// repaint for nothing, at every frame of the animation.
int spanInSteps(double span, int step);

// The sector about `centre` from the angle `from` to `to` (sixteenths of a
// degree, counter-clockwise from three o'clock, either way round), out past
// `outer`: its corners, a twelfth of a turn apart at most, lie far enough out
// that the chords between them stay beyond that radius. Filled with an arc's
// ready picture, it shows the part of the arc between the two angles, its
// ends cut straight as a stroke's flat ends.
QPolygonF sectorPolygon(QPointF centre, double outer, int from, int to);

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
