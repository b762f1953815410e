#include "widgets/arc_items.h"

#include <QConicalGradient>
#include <QPainter>

namespace {

QColor const arcGreen(0x94, 0xC1, 0x1C);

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

GradientArcItem::GradientArcItem(QRectF const& ellipse, QGraphicsItem* parent) : ArcItem(ellipse, parent) {
    QConicalGradient gradient(ellipse.width() * 0.5, ellipse.height() * 0.5, 0);
    gradient.setColorAt(0.0, QColor(0xF5, 0xF9, 0xFC));
    gradient.setColorAt(0.1, QColor(0x0C, 0x66, 0xAC));
    gradient.setColorAt(1.0, QColor(0xF5, 0xF9, 0xFC));
    pen_.setBrush(gradient);
}

SolidArcItem::SolidArcItem(QRectF const& ellipse, QGraphicsItem* parent) : ArcItem(ellipse, parent) {
    pen_.setColor(arcGreen);
}

GrowthingSolidArcItem::GrowthingSolidArcItem(QRectF const& ellipse, QGraphicsItem* parent) : ArcItem(ellipse, parent) {
    pen_.setColor(arcGreen);
}

void GrowthingSolidArcItem::setPercent(double percent) {
    percent_ = percent;
    update();
}
