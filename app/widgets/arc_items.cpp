#include "widgets/arc_items.h"

#include <QConicalGradient>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

#include "widgets/arc_geometry.h"
#include "widgets/graphics_view_setup.h"
#include "widgets/paint_bands.h"

namespace {

QColor const arcGreen(0x94, 0xC1, 0x1C);

// A pixel around the ellipse for the antialiased edge of a turned arc.
constexpr int kPictureMargin = 1;

// How far into a device pixel `corner` (the painter's coordinates) falls, to
// a 64th of a pixel: a picture drawn that far into its first pixel, copied
// whole, sits where the drawing would be, and rounding noise in the view's
// transform does not make the picture again.
QPointF withinDevicePixel(QPainter const& painter, QPointF corner, qreal scale) {
    QPointF const device = painter.worldTransform().map(corner) * scale;
    QPointF const snapped(std::round(device.x() * 64) / 64, std::round(device.y() * 64) / 64);
    return {snapped.x() - std::floor(snapped.x()), snapped.y() - std::floor(snapped.y())};
}

}  // namespace

ArcItem::ArcItem(QRectF const& ellipse, QGraphicsItem* parent) : QGraphicsEllipseItem(ellipse, parent) {
    int const width = penWidthFor(ellipse.width());
    pen_.setWidth(width);
    pen_.setCapStyle(Qt::FlatCap);
    double const inset = width / 2.0;
    arcRect_ = ellipse.adjusted(inset, inset, -inset, -inset);
    setTransformOriginPoint(ellipse.width() * 0.5, ellipse.height() * 0.5);
}

void ArcItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*) {
    painter->setPen(pen_);
    painter->drawArc(arcRect_, arcStart(), arcSpan());
}

TurningArcItem::TurningArcItem(QRectF const& ellipse, QGraphicsItem* parent) : ArcItem(ellipse, parent) {}

QRect TurningArcItem::bounds(double degrees) const {
    QRectF const arc = arcRect();
    double const radius = arc.width() / 2;
    double const half = penWidth() / 2.0;
    // A clockwise turn takes from the counter-clockwise angles of the arc.
    return bandSectorBounds(arc.center(), radius - half, radius + half, arcStart() / 16.0 - degrees,
                            (arcStart() + arcSpan()) / 16.0 - degrees);
}

QRectF TurningArcItem::boundingRect() const {
    // The arc may lie anywhere on its ring.
    return ellipseBounds();
}

void TurningArcItem::setRotation(double degrees) {
    double const shown = shownDegrees();
    rotation_ = degrees;
    if (shownDegrees() == shown || !scene())
        return;
    repaintOnViews(*scene(), mapToScene(QRectF(bounds(shown) | bounds(shownDegrees()))));
}

void TurningArcItem::drawTurned(QPainter* painter, double degrees) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPointF const centre = transformOriginPoint();
    painter->translate(centre);
    painter->rotate(degrees);
    painter->translate(-centre);
    ArcItem::paint(painter, nullptr, nullptr);
    painter->restore();
}

void TurningArcItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*) {
    if (painter->worldTransform().type() > QTransform::TxTranslate) {
        // Scaled or turned on the device, a picture would be filtered: the arc is drawn.
        drawTurned(painter, shownDegrees());
        return;
    }
    qreal const scale = painter->device()->devicePixelRatio();
    QRectF const area = ellipseBounds().adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, kPictureMargin);
    // The pictures are drawn as far into a pixel as the area's corner falls on
    // the device, to a 64th of a pixel, so that copied whole they sit where the
    // arc would be drawn.
    QPointF const shift = withinDevicePixel(*painter, area.topLeft(), scale);
    if (!pictures_.hasDrawing() || pictureScale_ != scale || pictureShift_ != shift) {
        pictureScale_ = scale;
        pictureShift_ = shift;
        QSize const size = (area.size() * scale).toSize() + QSize(1, 1);
        pictures_.setDrawing(size, (transformOriginPoint() - area.topLeft()) * scale + shift,
                             [this, scale, shift, origin = area.topLeft()](QPainter& drawing) {
                                 drawing.translate(shift);
                                 drawing.scale(scale, scale);
                                 drawing.translate(-origin);
                                 drawing.setRenderHint(QPainter::Antialiasing);
                                 ArcItem::paint(&drawing, nullptr, nullptr);
                             });
    }
    TurnPictures::Frame const& frame = pictures_.frame(pictures_.stepOf(rotation_));
    if (frame.picture.isNull())
        return;
    painter->save();
    // Copied pixel for pixel: neither filtered nor blended at its edges.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    QPointF const at = area.topLeft() + (QPointF(frame.offset) - shift) / scale;
    painter->drawImage(QRectF(at, QSizeF(frame.picture.size()) / scale), frame.picture);
    painter->restore();
}

GradientArcItem::GradientArcItem(QRectF const& ellipse, QGraphicsItem* parent) : TurningArcItem(ellipse, parent) {
    QConicalGradient gradient(ellipse.width() * 0.5, ellipse.height() * 0.5, 0);
    gradient.setColorAt(0.0, QColor(0xF5, 0xF9, 0xFC));
    gradient.setColorAt(0.1, QColor(0x0C, 0x66, 0xAC));
    gradient.setColorAt(1.0, QColor(0xF5, 0xF9, 0xFC));
    pen_.setBrush(gradient);
}

SolidArcItem::SolidArcItem(QRectF const& ellipse, QGraphicsItem* parent) : TurningArcItem(ellipse, parent) {
    pen_.setColor(arcGreen);
}

GrowthingSolidArcItem::GrowthingSolidArcItem(QRectF const& ellipse, QGraphicsItem* parent) : ArcItem(ellipse, parent) {
    pen_.setColor(arcGreen);
}

void GrowthingSolidArcItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*) {
    int const span = arcSpan();
    if (span == 0)
        return;
    if (painter->worldTransform().type() > QTransform::TxTranslate) {
        // Scaled or turned on the device, a picture would be filtered: the arc is drawn.
        painter->setPen(pen_);
        painter->drawArc(arcRect(), arcStart(), span);
        return;
    }
    qreal const scale = painter->device()->devicePixelRatio();
    QRectF const area = ellipseBounds().adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, kPictureMargin);
    QPointF const shift = withinDevicePixel(*painter, area.topLeft(), scale);
    if (ring_.isNull() || ringScale_ != scale || ringShift_ != shift) {
        ringScale_ = scale;
        ringShift_ = shift;
        ring_ = QImage((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        ring_.fill(Qt::transparent);
        QPainter drawing(&ring_);
        drawing.translate(shift);
        drawing.scale(scale, scale);
        drawing.translate(-area.topLeft());
        drawing.setRenderHint(QPainter::Antialiasing);
        drawing.setPen(pen_);
        drawing.drawArc(arcRect(), 0, 360 * 16);
        ++drawings_;
    }
    // Drawn on the view's own coordinates, where the bands' edges are whole
    // device rows: the picture's first pixel is the device pixel the area's
    // corner falls in.
    QTransform const toView = painter->worldTransform();
    QPointF const firstPixel = toView.map(area.topLeft()) * scale - shift;
    QPolygonF const shown =
        toView.map(span <= -360 * 16
                       ? QPolygonF(area)
                       : sectorPolygon(arcRect().center(), ellipseBounds().width() / 2, arcStart(), arcStart() + span));
    painter->save();
    painter->resetTransform();
    QRect const drawn = (painter->hasClipping() ? painter->clipBoundingRect() : shown.boundingRect()).toAlignedRect();
    QBrush brush(ring_);
    QTransform onView;
    onView.scale(1 / scale, 1 / scale);
    onView.translate(std::round(firstPixel.x()), std::round(firstPixel.y()));
    brush.setTransform(onView);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->setRenderHint(QPainter::Antialiasing);
    paintInBands(*painter, drawn, [&] { painter->drawPolygon(shown); });
    painter->restore();
}

void GrowthingSolidArcItem::setPercent(double percent) {
    int const before = arcSpan();
    percent_ = percent;
    int const after = arcSpan();
    if (before == after)
        return;
    // Only the ring between the old end and the new one changes.
    QRectF const arc = arcRect();
    double const radius = arc.width() / 2;
    double const half = penWidth() / 2.0;
    update(bandSectorBounds(arc.center(), radius - half, radius + half, (arcStart() + before) / 16.0,
                            (arcStart() + after) / 16.0));
}
