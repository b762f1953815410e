#include "widgets/chart_rate_flow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <span>

#include "widgets/sample_window.h"

namespace {

// How far past an edge's ends its antialiasing reaches, in pixels, and a pixel to spare.
constexpr int kSpare = 2;

}  // namespace

ChartRateFlow::ChartRateFlow(QWidget* parent) : QWidget(parent) {}

void ChartRateFlow::setup(QColor const& areaColour, QColor const& peakColour, int) {
    area_ = areaColour;
    peak_ = peakColour;
    start_ = 0;
}

void ChartRateFlow::paintOver(QColor const& background) {
    background_ = background;
    backdrop_.drop();
    update();
}

void ChartRateFlow::clear() {
    points_.clear();
    update();
}

void ChartRateFlow::addSamples(std::vector<korvi::TestBitrateSample> const& samples) {
    if (samples.empty() || samples.back().slowStartPeriod()) {
        return;
    }
    if (start_ == 0) {
        start_ = static_cast<int>(samples.size()) - 1;
        return;
    }
    SampleWindow const window = sampleWindow(samples, samples.size() - 1);
    if (window.durationSum <= 0) {
        // Samples without duration give no rate: nothing to draw.
        return;
    }
    std::optional<Shape> const before = shape();
    points_.push_back({1000 * window.rateSum / window.durationSum, samples.back().timeProgressExcludingSlowStart()});
    std::optional<Shape> const after = shape();
    if (!before || !after || before->top != after->top) {
        update();
        return;
    }
    int const levelFrom = std::min(before->levelY, after->levelY) - kSpare;
    int const levelTo = std::max(before->levelY, after->levelY) + kSpare;
    update(QRegion(0, levelFrom, width(), levelTo - levelFrom + 1) |
           QRegion(before->endX - kSpare, 0, after->endX - before->endX + 2 * kSpare + 1, height()) |
           crossingsOf(before->ratio * before->top, after->top) | crossingsOf(after->ratio * after->top, after->top));
}

QRegion ChartRateFlow::crossingsOf(double level, double top) const {
    std::span<Point const> const shown = shownPoints();
    int const w = width();
    int const h = height();
    QRegion crossings;
    // The area's outline starts from nothing at the chart's start.
    Point previous{0, 0};
    for (Point const& point : shown) {
        if ((point.value > level) != (previous.value > level)) {
            QPoint const from(static_cast<int>(w / 100.0 * previous.time),
                              static_cast<int>((1 - previous.value / top) * h));
            QPoint const to(static_cast<int>(w / 100.0 * point.time), static_cast<int>((1 - point.value / top) * h));
            crossings += QRect(from, to).normalized().adjusted(-kSpare, -kSpare, kSpare, kSpare);
        }
        previous = point;
    }
    return crossings;
}

std::span<ChartRateFlow::Point const> ChartRateFlow::shownPoints() const {
    auto const first = std::min(points_.size(), static_cast<std::size_t>(std::max(start_, 0)));
    return std::span<Point const>(points_).subspan(first);
}

std::optional<ChartRateFlow::Shape> ChartRateFlow::shape() const {
    std::span<Point const> const shown = shownPoints();
    double top = 0;
    for (Point const& point : shown)
        top = std::max(top, point.value);
    if (shown.empty() || top <= 0)
        return std::nullopt;
    double const ratio = shown.back().value / top;
    return Shape{top, ratio, static_cast<int>((1 - ratio) * height()),
                 static_cast<int>(width() / 100.0 * shown.back().time)};
}

namespace {

// The area outline cut at the level line: points above it are pulled down to
// it, and where a segment crosses it the crossing is added.
QPolygon clippedOutline(std::vector<QPoint> const& shown, std::span<ChartRateFlow::Point const> values, double level,
                        int levelY, int width, int height) {
    QPolygon outline;
    outline << QPoint(0, height);
    ChartRateFlow::Point previous{0, 0};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ChartRateFlow::Point const& point = values[i];
        bool const above = point.value > level;
        bool const previousAbove = previous.value > level;
        bool crossed = false;
        if (above != previousAbove) {
            double const t = (level - previous.value) / (point.value - previous.value);
            double const time = previous.time + t * (point.time - previous.time);
            outline << QPoint(static_cast<int>(width / 100.0 * time), levelY);
            crossed = true;
        }
        // Rising through the level, the crossing stands for the point above it.
        if (!(crossed && above)) {
            outline << (above ? QPoint(shown[i].x(), levelY) : shown[i]);
        }
        previous = point;
    }
    outline << QPoint(outline.back().x(), height);
    return outline;
}

// Fills `outline` and strokes, with the painter's pen, its segments that
// reach within `kSpare` of `region`: a new point repaints a few columns and
// rows, and stroking the whole outline costs with its every segment. Each run
// of such segments is drawn with the segment beyond each of its ends, out of
// that reach: a polyline's last segment is stroked a shade apart from the
// closed outline's, along its length.
void drawOutline(QPainter& painter, QPolygon const& outline, QRegion const& region) {
    QPen const pen = painter.pen();
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(outline);
    painter.setPen(pen);
    auto const count = static_cast<std::size_t>(outline.size());
    auto const reaches = [&](std::size_t i) {
        QRect const segment = QRect(outline[i], outline[(i + 1) % count]).normalized();
        return region.intersects(segment.adjusted(-kSpare, -kSpare, kSpare, kSpare));
    };
    std::vector<bool> near(count);
    for (std::size_t i = 0; i < count; ++i)
        near[i] = reaches(i);
    std::vector<bool> reaching(count);
    std::size_t start = count;
    for (std::size_t i = 0; i < count; ++i) {
        reaching[i] = near[i] || near[(i + 1) % count] || near[(i + count - 1) % count];
        if (!reaching[i] && start == count)
            start = i;
    }
    if (start == count) {
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(outline);
        return;
    }
    // From past a segment out of reach, so that no run is cut where the outline closes.
    QPolygon run;
    for (std::size_t k = 1; k <= count; ++k) {
        std::size_t const i = (start + k) % count;
        if (reaching[i]) {
            if (run.isEmpty())
                run << outline[i];
            run << outline[(i + 1) % count];
        } else if (!run.isEmpty()) {
            painter.drawPolyline(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        painter.drawPolyline(run);
}

}  // namespace

void ChartRateFlow::paintEvent(QPaintEvent* event) {
    int const w = width();
    int const h = height();
    QPainter painter(this);
    if (!backdrop_.isNull())
        backdrop_.paint(painter, this, event->region());
    else if (background_.isValid())
        backdrop_.takeAfterThisPaint([this] { return background_; });
    std::span<Point const> const shownValues = shownPoints();
    std::optional<Shape> const drawn = shape();
    // Points but none shown yet: the level line lies at the top; else, with none above zero, at the bottom.
    int levelY = !points_.empty() && shownValues.empty() ? 0 : h;
    if (drawn) {
        levelY = drawn->levelY;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 0.1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        std::vector<QPoint> shown;
        QPolygon full;
        full << QPoint(0, h);
        for (Point const& point : shownValues) {
            shown.emplace_back(static_cast<int>(w / 100.0 * point.time),
                               static_cast<int>((1 - point.value / drawn->top) * h));
            full << shown.back();
        }
        full << QPoint(shown.back().x(), h);
        painter.setBrush(peak_);
        drawOutline(painter, full, event->region());
        painter.setBrush(area_);
        drawOutline(painter, clippedOutline(shown, shownValues, drawn->ratio * drawn->top, levelY, w, h),
                    event->region());
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawLine(0, h - 1, w, h - 1);
    painter.drawLine(0, h, 0, -h);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    auto const levelLine = static_cast<qint16>(levelY);
    painter.drawLine(0, levelLine, w, levelLine);
}
