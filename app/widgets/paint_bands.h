#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <vector>

// Qt's raster engine hands a fill of 96 spans or more to its thread pool, a
// part to each thread, and waits for them. For the small fills of an animation
// frame the hand-over costs more than the fill, on this thread and on the
// pool's. Cut into bands of few rows, a fill stays on the painting thread.

// A picture copied into a rectangle fills one span a row.
constexpr int kCopyBandRows = 95;
// An antialiased shape fills a span for each shade of its edges' pixels as well.
constexpr int kShapeBandRows = 16;

// `area` cut across its whole width into bands of at most `deviceRows` rows of
// device pixels, `ratio` of them a pixel, top to bottom; whole, at a ratio
// whose bands could not begin on whole device rows.
std::vector<QRect> rowBands(QRect const& area, qreal ratio, int deviceRows);

// Copies the part of `picture`, which covers the painter's device from
// `origin` on, under each rectangle of `region`.
void copyPicture(QPainter& painter, QPixmap const& picture, QRegion const& region, QPoint origin = {});

// Calls `draw` once for each band of `area` that a shape's fill keeps to
// itself, the painter clipped to it as well.
template <typename Draw>
void paintInBands(QPainter& painter, QRect const& area, Draw&& draw) {
    for (QRect const& band : rowBands(area, painter.device()->devicePixelRatio(), kShapeBandRows)) {
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        draw();
        painter.restore();
    }
}
