#include "widgets/paint_bands.h"

#include <algorithm>
#include <cmath>

namespace {

// The most rows a band may hold whose edges land on whole device rows at
// `ratio`: a seam inside a device row would blend two draws there. None at a
// ratio no whole number of rows fits: 0.
int bandRows(qreal ratio, int deviceRows) {
    for (int rows = static_cast<int>(std::floor(deviceRows / ratio)); rows > 0; --rows) {
        qreal const device = rows * ratio;
        if (std::abs(device - std::round(device)) < 1e-6)
            return rows;
    }
    return 0;
}

}  // namespace

std::vector<QRect> rowBands(QRect const& area, qreal ratio, int deviceRows) {
    int const rows = bandRows(ratio, deviceRows);
    if (rows == 0 || area.isEmpty())
        return {area};
    std::vector<QRect> bands;
    // Edges at whole multiples of the band's rows, where whole device rows begin.
    for (int top = area.top(); top <= area.bottom();) {
        int const next = std::min(area.bottom() + 1, static_cast<int>(std::floor(double(top) / rows) + 1) * rows);
        bands.emplace_back(area.left(), top, area.width(), next - top);
        top = next;
    }
    return bands;
}

void copyPicture(QPainter& painter, QPixmap const& picture, QRegion const& region, QPoint origin) {
    qreal const ratio = picture.devicePixelRatio();
    for (QRect const& area : region)
        for (QRect const& band : rowBands(area, ratio, kCopyBandRows))
            painter.drawPixmap(band, picture,
                               QRectF(QPointF(band.topLeft() + origin) * ratio, QSizeF(band.size()) * ratio));
}
