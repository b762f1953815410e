#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>

// The pixels of a band between two radii about a centre: a ring a pen draws
// along an ellipse, and the parts of it a changed arc sweeps. Used to repaint
// only what an animated arc changes.

// The band between the ellipses `inner` and `outer` (same centre), whole pixels
// included wherever the band touches them.
QRegion bandRegion(QRectF const& inner, QRectF const& outer);

// The rectangle holding the part of the circular band about `centre`, between
// `innerRadius` and `outerRadius`, that lies between the angles `fromDegrees`
// and `toDegrees` (counter-clockwise from three o'clock, in either order), one
// pixel to spare on each side for antialiasing.
QRect bandSectorBounds(QPointF centre, double innerRadius, double outerRadius, double fromDegrees, double toDegrees);
