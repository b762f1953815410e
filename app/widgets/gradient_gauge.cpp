#include "widgets/gradient_gauge.h"

#include <QConicalGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "widgets/arc_geometry.h"
#include "widgets/paint_bands.h"
#include "widgets/unminized.h"

namespace {

constexpr int kPenWidth = 66;

QConicalGradient arcGradient(QPointF centre) {
    QConicalGradient gradient(centre, 0);
    gradient.setColorAt(0.0, QColor(0xE9, 0x54, 0x19));
    gradient.setColorAt(0.3, QColor(0xF7, 0xB1, 0x34));
    gradient.setColorAt(0.4, QColor(0x52, 0xAB, 0x35));
    gradient.setColorAt(0.55, QColor(0x4C, 0xBC, 0xC1));
    gradient.setColorAt(0.7, QColor(0x11, 0x61, 0x9E));
    gradient.setColorAt(0.75, QColor(0x11, 0x61, 0x9E));
    gradient.setColorAt(0.8, QColor(0xE3, 0x0C, 0x2B));
    gradient.setColorAt(1.0, QColor(0xE9, 0x54, 0x19));
    return gradient;
}

}  // namespace

GradientGauge::GradientGauge(QWidget* parent) : QWidget(parent), animation_(this, "val") {
    animation_.setDuration(500);
}

void GradientGauge::setMainWindow(QWidget* window) {
    connectUnminized(window, this);
}

void GradientGauge::paintOver(QColor const& background) {
    background_ = background;
    backdrop_.drop();
}

QRegion GradientGauge::band() const {
    QPointF const centre = QRectF(rect()).center();
    double const radius = (width() - kPenWidth) / 2.0;
    double const outer = radius + kPenWidth / 2.0 + 4;
    double const inner = radius - kPenWidth / 2.0 - 4;
    // The whole arc's sector, two degrees to spare at each end.
    double const reach = outer + 4;
    QPainterPath sector;
    sector.moveTo(centre);
    sector.arcTo(QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), startAngle / 16.0 + 2,
                 spanFor(1) / 16.0 - 4);
    sector.closeSubpath();
    return inStrips(discRegion(centre, outer).subtracted(discRegion(centre, inner)) &
                        QRegion(sector.toFillPolygon().toPolygon()),
                    kMaskStripRows);
}

void GradientGauge::setValProperty(float value) {
    val_ = value;
    showValue(value, Repaint::Later);
}

void GradientGauge::setValue(float fraction) {
    if (blocked_) {
        return;
    }
    animation_.stop();
    animation_.setStartValue(val_);
    animation_.setEndValue(fraction);
    animation_.start();
}

void GradientGauge::setVal(float fraction) {
    showValue(fraction, Repaint::Now);
}

void GradientGauge::showValue(float value, Repaint when) {
    int const before = spanFor(shown_);
    shown_ = value;
    int const after = spanFor(value);
    if (before == after)
        return;
    if (after == 0) {
        // Gone, the arc leaves its place to what lies beneath, which may change from now on.
        backdrop_.drop();
        if (when == Repaint::Now)
            repaint();
        else
            update();
        return;
    }
    // Only the band's pixels change: what the arc's rectangle holds beyond it need not repaint.
    QRegion const changed = mask().intersected(sweptRect(before, after));
    if (when == Repaint::Now)
        repaint(changed);
    else
        update(changed);
}

QRect GradientGauge::sweptRect(int fromSpan, int toSpan) const {
    double const radius = (width() - kPenWidth) / 2.0;
    return bandSectorBounds(QRectF(rect()).center(), radius - kPenWidth / 2.0, radius + kPenWidth / 2.0,
                            (startAngle + fromSpan) / 16.0, (startAngle + toSpan) / 16.0);
}

void GradientGauge::unminized() {
    blocked_ = false;
}

void GradientGauge::resizeEvent(QResizeEvent* event) {
    setMask(band());
    QWidget::resizeEvent(event);
}

void GradientGauge::hideEvent(QHideEvent* event) {
    blocked_ = true;
    val_ = 0;
    shown_ = 0;
    update();
    QWidget::hideEvent(event);
}

int GradientGauge::spanFor(float value) {
    return spanInSteps(-4800.0 * value, 4);
}

void GradientGauge::paintEvent(QPaintEvent* event) {
    int const span = spanFor(shown_);
    // With no arc there is nothing to draw: the start page shows it so, under
    // its turning ring, which repaints it each frame.
    if (span == 0)
        return;
    QPainter painter(this);
    if (!backdrop_.isNull()) {
        backdrop_.paint(painter, this, event->region());
    } else if (background_.isValid()) {
        backdrop_.takeAfterThisPaint([this] { return spanFor(shown_) != 0 ? background_ : QColor(); });
    }
    painter.setRenderHint(QPainter::Antialiasing);
    qreal const scale = devicePixelRatioF();
    if (arcPicture_.isNull() || arcPicture_.deviceIndependentSize() != QSizeF(size()) ||
        arcPicture_.devicePixelRatio() != scale)
        drawArcPicture(scale);
    // A frame copies the arc's picture within the sector its value spans: its
    // straight edge is the arc's moving end, as the stroke's flat end would be.
    QBrush brush(arcPicture_);
    brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    QPolygonF const shown = sector(span);
    paintInBands(painter, event->region().boundingRect(), [&] { painter.drawPolygon(shown); });
}

void GradientGauge::drawArcPicture(qreal scale) {
    int const w = width();
    int const h = height();
    // The gradient is worked out once into pixels, which the pen copies along the arc.
    QImage colours((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter filling(&colours);
    filling.scale(scale, scale);
    filling.fillRect(rect(), arcGradient(QPointF(w * 0.5, h * 0.5)));
    filling.end();
    QBrush brush(colours);
    brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
    QPen pen(brush, kPenWidth);
    pen.setCapStyle(Qt::FlatCap);
    arcPicture_ = QImage(colours.size(), QImage::Format_ARGB32_Premultiplied);
    arcPicture_.setDevicePixelRatio(scale);
    arcPicture_.fill(Qt::transparent);
    QPainter drawing(&arcPicture_);
    drawing.setRenderHint(QPainter::Antialiasing);
    drawing.setPen(pen);
    drawing.drawArc(QRect(kPenWidth / 2, kPenWidth / 2, w - kPenWidth, h - kPenWidth), startAngle, spanFor(1));
}

QPolygonF GradientGauge::sector(int span) const {
    // A little before the arc's start, and past its end when it is whole, where
    // the picture is see-through: only the moving end is the sector's own edge.
    int const from = startAngle + 2 * 16;
    int const to = startAngle + (span == spanFor(1) ? span - 2 * 16 : span);
    return sectorPolygon(QRectF(rect()).center(), width() / 2.0, from, to);
}
