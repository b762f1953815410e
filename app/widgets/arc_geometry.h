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

// The pixels of the disc of `radius` about `centre`, rounded out to whole pixels.
QRegion discRegion(QPointF centre, double radius);
