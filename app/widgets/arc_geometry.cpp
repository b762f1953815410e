#include "widgets/arc_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QRect bandSectorBounds(QPointF centre, double innerRadius, double outerRadius, double fromDegrees, double toDegrees) {
    double const low = std::min(fromDegrees, toDegrees);
    double const high = std::max(fromDegrees, toDegrees);
    double left = centre.x();
    double right = centre.x();
    double top = centre.y();
    double bottom = centre.y();
    bool first = true;
    auto const include = [&](double degrees) {
        double const radians = degrees * std::numbers::pi / 180;
        for (double const radius : {innerRadius, outerRadius}) {
            double const x = centre.x() + radius * std::cos(radians);
            // Screen y grows downwards; the angles run counter-clockwise.
            double const y = centre.y() - radius * std::sin(radians);
            left = first ? x : std::min(left, x);
            right = first ? x : std::max(right, x);
            top = first ? y : std::min(top, y);
            bottom = first ? y : std::max(bottom, y);
            first = false;
        }
    };
    include(low);
    include(high);
    // The band bulges furthest at the quarter turns it passes.
    for (double quarter = std::ceil(low / 90) * 90; quarter < high; quarter += 90)
        include(quarter);
    return QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRegion discRegion(QPointF centre, double radius) {
    int const left = static_cast<int>(std::floor(centre.x() - radius));
    int const top = static_cast<int>(std::floor(centre.y() - radius));
    int const right = static_cast<int>(std::ceil(centre.x() + radius));
    int const bottom = static_cast<int>(std::ceil(centre.y() + radius));
    return QRegion(QRect(QPoint(left, top), QPoint(right, bottom)), QRegion::Ellipse);
}
