// Paint time per frame of the speed dial, the live rate chart and the waiting
// ring, each beside a plain widget of the same size painting one arc or one
// polyline, in the same run. Each frame renders into a QImage; the figures are
// the median and the 99th percentile of 500 frames, over three rounds whose
// order alternates.
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "tests/widget_test_support.h"
#include "widgets/arc_items.h"
#include "widgets/chart_rate_flow.h"
#include "widgets/gradient_gauge.h"
#include "widgets/unit_gauge.h"
#include "widgets/waiting_gauge.h"

namespace {

constexpr int kFrames = 500;
constexpr int kRounds = 3;

// A widget that paints one arc, or one polyline through the given points.
class PlainWidget : public QWidget {
public:
    std::vector<QPointF> polyline;
    int frame = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (polyline.empty()) {
            QPen pen(QColor(0x0C, 0x66, 0xAC), 66);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawArc(QRect(33, 33, width() - 66, height() - 66), -1920, -16 * (frame % 300));
        } else {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawPolyline(polyline.data(), static_cast<int>(polyline.size()));
        }
    }
};

struct Figures {
    double median;
    double p99;
};

// Milliseconds per frame of `frame`, which draws frame number i into the image.
Figures measure(QSize size, std::function<void(int, QImage&)> const& frame) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    times.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        image.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        frame(i, image);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[static_cast<std::size_t>(std::ceil(0.99 * times.size())) - 1]};
}

void report(char const* name, int round, Figures figures) {
    std::printf("%-34s round %d  median %7.3f ms  p99 %7.3f ms\n", name, round, figures.median, figures.p99);
}

struct Case {
    char const* name;
    QSize size;
    std::function<void(int, QImage&)> frame;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    GradientGauge arc(nullptr);
    arc.resize(300, 300);
    UnitGauge ticks(nullptr);
    ticks.resize(300, 300);
    PlainWidget plainArc;
    plainArc.resize(300, 300);

    // A 60-second transfer: 600 samples of 100 ms.
    std::vector<korvi::TestBitrateSample> const samples = recordedPhase(600, 240e6, 4);
    ChartRateFlow chart(nullptr);
    chart.resize(490, 201);
    chart.setup(QColor(0x0C, 0x66, 0xAC), QColor(0xAB, 0xAB, 0xAB), 0);
    for (std::size_t n = 1; n <= samples.size(); ++n) {
        chart.addSamples(std::vector<korvi::TestBitrateSample>(samples.begin(), samples.begin() + n));
    }
    PlainWidget plainLine;
    plainLine.resize(490, 201);
    for (ChartRateFlow::Point const& point : chart.points()) {
        plainLine.polyline.emplace_back(490 / 100.0 * point.time, 201 * (1 - point.value / 300e6));
    }

    StandInWindow window;
    WaitingGauge ring(&window);
    ring.resize(188, 188);
    ring.setMainWindow(&window);
    ring.startGradientRotation();
    ring.gradientAnimation()->pause();
    PlainWidget plainRing;
    plainRing.resize(188, 188);

    // Graphics views draw through their viewport, a child widget.
    auto renderInto = [](QWidget& widget, QImage& image) {
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    };
    std::vector<std::pair<Case, Case>> const pairs = {
        {{"dial (GradientGauge + UnitGauge)",
          {300, 300},
          [&](int i, QImage& image) {
              float const value = static_cast<float>(i % 100) / 100;
              arc.setValProperty(value);
              ticks.setVal(value);
              renderInto(arc, image);
              renderInto(ticks, image);
          }},
         {"plain arc 300x300",
          {300, 300},
          [&](int i, QImage& image) {
              plainArc.frame = i;
              renderInto(plainArc, image);
          }}},
        {{"ChartRateFlow, 600 samples", {490, 201}, [&](int, QImage& image) { renderInto(chart, image); }},
         {"plain polyline, 600 points", {490, 201}, [&](int, QImage& image) { renderInto(plainLine, image); }}},
        {{"WaitingGauge, turning arc",
          {188, 188},
          [&](int i, QImage& image) {
              ring.gradientItem()->setRotation(i % 360);
              renderInto(ring, image);
          }},
         {"plain arc 188x188",
          {188, 188},
          [&](int i, QImage& image) {
              plainRing.frame = i;
              renderInto(plainRing, image);
          }}},
    };
    for (int round = 1; round <= kRounds; ++round) {
        for (auto const& [widget, plain] : pairs) {
            // Alternate which side goes first, so warm caches favour neither.
            if (round % 2 == 1) {
                report(widget.name, round, measure(widget.size, widget.frame));
                report(plain.name, round, measure(plain.size, plain.frame));
            } else {
                report(plain.name, round, measure(plain.size, plain.frame));
                report(widget.name, round, measure(widget.size, widget.frame));
            }
        }
    }
    return 0;
}
