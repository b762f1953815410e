#include "widgets/unit_gauge.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <numbers>
#include <utility>

#include "widgets/arc_geometry.h"

namespace {

constexpr int kTickPen = 65;
// Pixels about a tick's strokes for their antialiased edges and the rounding
// of a region to whole pixels.
constexpr double kTickSpare = 3;
constexpr double kTickLeft = 83.5;
constexpr double kTickTop = 82.5;

// Start of the quarter-degree arc that draws a tick at percentage p.
int tickAngle(float p) {
    return static_cast<int>(p * -4800.0f / 100.0f) - 1920;
}

// The second stroke of a tick lies a seventh of a percent towards the middle.
float shiftedTick(int p) {
    float const seventh = 0.14285715f;
    return p <= 49 ? static_cast<float>(p) + seventh : static_cast<float>(p) - seventh;
}

// How many ticks a value lights; the drawing changes only with it.
int litCount(float value) {
    int count = 0;
    for (int tick : UnitGauge::ticks)
        count += UnitGauge::lit(tick, value) ? 1 : 0;
    return count;
}

}  // namespace

UnitGauge::UnitGauge(QWidget* parent) : QWidget(parent), animation_(this, "val") {
    animation_.setDuration(500);
}

void UnitGauge::setVal(float value) {
    int const before = litCount(val_);
    int const after = litCount(value);
    val_ = value;
    if (before == after)
        return;
    // Only the ticks that lit or went out change: a repaint of the whole ring
    // would repaint the whole dial beneath it, at each tick the value crosses.
    QRect changed;
    for (int i = std::min(before, after); i < std::max(before, after); ++i)
        changed |= tickBounds(ticks[i]);
    update(changed);
}

std::pair<double, double> UnitGauge::tickDegrees(int tick) {
    // Both strokes of the tick, each a quarter degree long.
    double const first = tickAngle(static_cast<float>(tick)) / 16.0;
    double const second = tickAngle(shiftedTick(tick)) / 16.0;
    return {std::min(first, second), std::max(first, second) + 0.25};
}

QRect UnitGauge::tickBounds(int tick) const {
    QRectF const tickRect = ticksRect();
    double const radius = tickRect.width() / 2;
    auto const [from, to] = tickDegrees(tick);
    return bandSectorBounds(tickRect.center(), radius - kTickPen / 2.0, radius + kTickPen / 2.0, from, to);
}

QRectF UnitGauge::ticksRect() const {
    return QRectF(kTickLeft, kTickTop, width() - 165, height() - 165);
}

void UnitGauge::setValue(float fraction) {
    animation_.stop();
    animation_.setStartValue(val_);
    animation_.setEndValue(fraction);
    animation_.start();
}

void UnitGauge::stopAnimation() {
    animation_.stop();
}

QRegion UnitGauge::tickRegion(int tick) const {
    QRectF const tickRect = ticksRect();
    QPointF const centre = tickRect.center();
    double const radius = tickRect.width() / 2;
    double const inner = std::max(1.0, radius - kTickPen / 2.0 - kTickSpare);
    double const outer = radius + kTickPen / 2.0 + kTickSpare;
    // The spare as an angle where it is widest, at the inner edge.
    double const spare = kTickSpare / inner * 180 / std::numbers::pi;
    auto const [first, last] = tickDegrees(tick);
    double const from = first - spare;
    double const to = last + spare;
    auto const at = [&](double r, double degrees) { return pointOnCircle(centre, r, degrees).toPoint(); };
    return QRegion(QPolygon{at(inner, from), at(outer, from), at(outer, to), at(inner, to)});
}

void UnitGauge::resizeEvent(QResizeEvent* event) {
    QRegion ticksRegion;
    for (int tick : ticks)
        ticksRegion += tickRegion(tick);
    setMask(inStrips(ticksRegion, kMaskStripRows));
    QWidget::resizeEvent(event);
}

void UnitGauge::paintEvent(QPaintEvent* event) {
    qreal const ratio = devicePixelRatioF();
    if (picturesSize_ != size() || picturesRatio_ != ratio)
        drawTickPictures(ratio);
    QPainter painter(this);
    QRegion const& region = event->region();
    for (std::size_t i = 0; i < kTickCount; ++i) {
        TickPictures const& tick = pictures_[i];
        if (region.intersects(tick.bounds))
            painter.drawImage(tick.bounds.topLeft(), lit(ticks[i], val_) ? tick.lit : tick.out);
    }
}

void UnitGauge::drawTickPictures(qreal ratio) {
    QRectF const tickRect = ticksRect();
    QPen pen;
    pen.setWidth(kTickPen);
    pen.setCapStyle(Qt::FlatCap);
    // Each tick is two strokes, the second a seventh of a percent towards the middle.
    auto const draw = [&](QImage& picture, QRect const& bounds, int tick, QColor const& first, QColor const& second) {
        picture = QImage(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter drawing(&picture);
        drawing.setRenderHint(QPainter::Antialiasing);
        drawing.translate(-bounds.topLeft());
        for (auto const& [at, colour] : {std::pair{static_cast<float>(tick), first}, {shiftedTick(tick), second}}) {
            pen.setColor(colour);
            drawing.setPen(pen);
            drawing.drawArc(tickRect, tickAngle(at), 4);
        }
    };
    for (std::size_t i = 0; i < kTickCount; ++i) {
        TickPictures& tick = pictures_[i];
        tick.bounds = tickBounds(ticks[i]);
        draw(tick.lit, tick.bounds, ticks[i], QColor(0xDC, 0xDE, 0xE4, 127), QColor(0x5D, 0x5D, 0x5D, 127));
        draw(tick.out, tick.bounds, ticks[i], QColor(0x59, 0x56, 0x56, 127), QColor(0x00, 0x00, 0x00, 75));
    }
    picturesSize_ = size();
    picturesRatio_ = ratio;
    ++drawings_;
}
