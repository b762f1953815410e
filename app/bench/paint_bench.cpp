// Paint time per frame of the speed dial, the live rate chart and the waiting
// ring, each beside a plain widget of the same size painting one arc or one
// polyline, in the same run. Each frame renders into a QImage; the figures are
// the median and the 99th percentile of 500 frames, over three rounds whose
// order alternates. Last, the turning ring as the start page shows it: a frame
// of the ring over the dial drawing, the tick ring and the start button of the
// speed page's form, in a window on the screen, timed as the window repaints and
// flushes it, beside a bare window whose one widget paints one arc of the ring's
// size at the same place. Then the speed page's busy indicator over a result
// block's panel, a frame of its turn as the window repaints and flushes it,
// beside the same indicator drawn through its tint and glow effects each frame.
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "base/theme.h"
#include "frame_recorder.h"
#include "pages/live/speed_page_form.h"
#include "widgets/arc_items.h"
#include "widgets/chart_rate_flow.h"
#include "widgets/gradient_gauge.h"
#include "widgets/loader.h"
#include "widgets/svg_view.h"
#include "widgets/tests/widget_test_support.h"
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

// The speed page's dial as the start page shows it, in a window of its own: the
// dial drawing faded, every tick lit, the start button and the turning ring.
struct IdleDial {
    IdleDial() : page(&window) {
        window.resize(1000, 550);
        buildSpeedPageForm(form, &page);
        for (QWidget* hidden :
             {form.ZONE_results, form.ZONE_serversList, form.ZONE_graphs, static_cast<QWidget*>(form.GRAPH_cache)})
            hidden->hide();
        form.ZONE_background->setStyleSheet(Theme::pageBackgroundStyle);
        form.GRAPH_gauge->loadFromResource(QStringLiteral("gauge"), {QStringLiteral("id=\"ext\"")},
                                           {QStringLiteral("id=\"ext\" fill-opacity=\"0.2\"")}, true);
        form.GRAPH_gaugeLine->loadFromResource(QStringLiteral("line"), {}, {}, true);
        form.GRAPH_gaugeUnit->setVal(1);
        form.BUTTON_launch->setStyleSheet(Theme::darkButtonStyle + Theme::circleButtonStyle);
        form.BUTTON_launch->setText(QStringLiteral("Start the test"));
        form.ZONE_homePage->raise();
        form.GRAPH_waiting->setMainWindow(&window);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        form.GRAPH_waiting->startGradientRotation();
        form.GRAPH_waiting->turnClock().pause();
    }
    StandInWindow window;
    QWidget page;
    SpeedPageForm form;
    bool exposed = false;
};

// A bare window whose one widget paints one arc where the start page's ring turns.
struct BareRing {
    BareRing() {
        window.resize(1000, 550);
        ring.setParent(&window);
        ring.setGeometry(117, 136, 188, 188);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    PlainWidget ring;
    bool exposed = false;
};

// A result block of the speed page with its white panel, the busy indicator
// turning over it where the page places it: the picture turned, or the drawing
// through its effects.
struct LoaderOverPanel {
    explicit LoaderOverPanel(bool throughEffects) : panel(&window) {
        window.resize(277, 126);
        window.setAttribute(Qt::WA_StyledBackground);
        window.setStyleSheet(Theme::pageBackgroundStyle);
        panel.setGeometry(0, 0, 277, 126);
        if (throughEffects) {
            effects = std::make_unique<EffectDrawnLoader>(&window, QSize(50, 50), Theme::dark);
            effects->view().move(113, 53);
        } else {
            loader = std::make_unique<Loader>(&window);
            loader->setGeometry(113, 53, 50, 50);
        }
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        panel.loadFromResource(QStringLiteral("ZRx3"), {}, {}, true);
        if (loader) {
            loader->start(Theme::dark);
            // Held still, turned by hand at each frame.
            loader->stop(false);
            turning = qobject_cast<loaderToRotate*>(loader->scene()->items().first()->toGraphicsObject());
            turning->setVisible(true);
        }
    }
    void turnTo(double degrees) {
        if (turning)
            turning->setRotation(degrees);
        else
            effects->turnTo(degrees);
    }
    StandInWindow window;
    SVG panel;
    std::unique_ptr<Loader> loader;
    loaderToRotate* turning = nullptr;
    std::unique_ptr<EffectDrawnLoader> effects;
    bool exposed = false;
};

// Milliseconds per window repaint of `step`, which changes frame number i, over 500 frames.
Figures measureRepaints(QWidget& window, std::function<void(int)> const& step) {
    FrameRecorder repaints(&window, QEvent::UpdateRequest);
    repaints.setRecording(true);
    for (int i = 0; i < kFrames; ++i) {
        std::size_t const before = repaints.paintMs().size();
        step(i);
        while (repaints.paintMs().size() == before) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    std::vector<double> times = repaints.paintMs();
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
    ring.turnClock().pause();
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
              ring.gradientItem()->setRotation(i * 360.0 / TurningArcItem::kSteps);
              renderInto(ring, image);
          }},
         {"plain arc 188x188",
          {188, 188},
          [&](int i, QImage& image) {
              plainRing.frame = i;
              renderInto(plainRing, image);
          }}},
    };
    IdleDial idle;
    BareRing bare;
    LoaderOverPanel turnedPicture(false);
    LoaderOverPanel throughEffects(true);
    if (!idle.exposed || !bare.exposed || !turnedPicture.exposed || !throughEffects.exposed) {
        std::fprintf(stderr, "the windows were not shown\n");
        return 1;
    }
    // The ring stands at 0 degrees; a turn to where it stands repaints nothing.
    auto const idleFrame = [&] {
        return measureRepaints(idle.window, [&](int i) {
            // A step of the ring's turn a frame: a smaller turn shows nothing new.
            idle.form.GRAPH_waiting->gradientItem()->setRotation((i + 1) * 360.0 / TurningArcItem::kSteps);
        });
    };
    auto const bareFrame = [&] {
        return measureRepaints(bare.window, [&](int i) {
            bare.ring.frame = i;
            bare.ring.update();
        });
    };
    // A step of the loader's turn a frame, as it turns on the page.
    auto const loaderFrame = [](LoaderOverPanel& stage) {
        return measureRepaints(
            stage.window, [&](int i) { stage.turnTo(std::fmod((i + 1) * 360.0 / loaderToRotate::kSteps, 360.0)); });
    };
    for (int round = 1; round <= kRounds; ++round) {
        if (round % 2 == 1) {
            report("loader, turned picture", round, loaderFrame(turnedPicture));
            report("loader, through its effects", round, loaderFrame(throughEffects));
        } else {
            report("loader, through its effects", round, loaderFrame(throughEffects));
            report("loader, turned picture", round, loaderFrame(turnedPicture));
        }
        if (round % 2 == 1) {
            report("start page ring, window repaint", round, idleFrame());
            report("bare window arc, window repaint", round, bareFrame());
        } else {
            report("bare window arc, window repaint", round, bareFrame());
            report("start page ring, window repaint", round, idleFrame());
        }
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
