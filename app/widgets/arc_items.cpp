#include "widgets/arc_items.h"

#include <QConicalGradient>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintDevice>
#include <QPainter>

#include "widgets/arc_geometry.h"
#include "widgets/graphics_view_setup.h"

namespace {

QColor const arcGreen(0x94, 0xC1, 0x1C);

// The picture of a turning arc has this many pixels a side for each one it
// covers on the device, so that turned and filtered it keeps sharp edges.
constexpr int kPictureScale = 2;

}  // namespace

ArcItem::ArcItem(QRectF const& ellipse, QGraphicsItem* parent) : QGraphicsEllipseItem(ellipse, parent) {
    auto const width = static_cast<int>(ellipse.width() / 23.5);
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
    if (degrees == rotation_)
        return;
    QRect const swept = bounds(rotation_) | bounds(degrees);
    rotation_ = degrees;
    if (!scene())
        return;
    repaintOnViews(*scene(), mapToScene(QRectF(swept)));
}

void TurningArcItem::paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) {
    QRect const area = bounds(0);
    qreal const scale = kPictureScale * painter->device()->devicePixelRatio();
    if (picture_.isNull() || picture_.devicePixelRatio() != scale) {
        // The arc's gradient and edges are worked out once; a frame only turns the result.
        picture_ = QImage((QSizeF(area.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(scale);
        picture_.fill(Qt::transparent);
        QPainter drawing(&picture_);
        drawing.setRenderHint(QPainter::Antialiasing);
        drawing.translate(-area.topLeft());
        ArcItem::paint(&drawing, option, widget);
        ++drawings_;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPointF const centre = transformOriginPoint();
    painter->translate(centre);
    painter->rotate(rotation_);
    painter->translate(-centre);
    painter->drawImage(QRectF(area), picture_);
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
