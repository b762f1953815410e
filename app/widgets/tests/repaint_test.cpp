#include <QConicalGradient>
#include <QGraphicsScene>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSequentialAnimationGroup>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "tests/widget_test_support.h"
#include "tests/widgets_tests.h"
#include "widgets/arc_items.h"
#include "widgets/cached_look_button.h"
#include "widgets/cached_look_label.h"
#include "widgets/chart_rate_flow.h"
#include "widgets/first_paint.h"
#include "widgets/frame_pacer.h"
#include "widgets/gradient_gauge.h"
#include "widgets/loader.h"
#include "widgets/paint_bands.h"
#include "widgets/progress_bar.h"
#include "widgets/svg_view.h"
#include "widgets/unit_gauge.h"
#include "widgets/waiting_gauge.h"
#include "widgets/zone_mask.h"

namespace {

// The paint events a widget gets and the regions they cover.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* target) { target->installEventFilter(this); }

    int count() const { return static_cast<int>(regions.size()); }
    QRegion all() const {
        QRegion united;
        for (QRegion const& region : regions)
            united += region;
        return united;
    }

    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// The update requests a window's pacer lets through, kept from the window
// itself: installed before the pacer, it sees only what the pacer decided to
// pass, and nothing is painted.
class PassedRequests : public QObject {
public:
    explicit PassedRequests(QWidget* window) { window->installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        ++count;
        return true;
    }
};

void sendUpdateRequest(QWidget* window) {
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
}

qint64 areaOf(QRegion const& region) {
    qint64 area = 0;
    for (QRect const& rect : region)
        area += qint64(rect.width()) * rect.height();
    return area;
}

QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A shown window of `size` with a backdrop under its children, as the dial lies under the gauges.
struct Stage {
    explicit Stage(QSize size) : backdrop(&window) {
        window.resize(size);
        backdrop.setGeometry(QRect(QPoint(), size));
        backdrop.setAutoFillBackground(true);
    }
    bool show() {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // What the screen shows of the window inside `area`, once the loop has settled.
    QImage shown(QRect const& area) {
        settle();
        return window.screen()
            ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // What it shows of `widget`, as the window painted it.
    QImage shown(QWidget const& widget) { return shown(QRect(widget.mapTo(&window, QPoint()), widget.size())); }
    StandInWindow window;
    QWidget backdrop;
};

// The band the gauge's arcs are drawn on, in its viewport's coordinates, with
// pixels to spare on either side for their antialiased edges (a region's
// ellipse holds only whole pixels).
QRegion ringBand(WaitingGauge const& gauge) {
    QRectF const ellipse(0, 0, gauge.width() - 2, gauge.height() - 2);
    auto const pen = static_cast<int>(ellipse.width() / 23.5);
    QRect const outer = gauge.mapFromScene(ellipse).boundingRect().adjusted(-2, -2, 2, 2);
    int const inset = pen + 6;
    return QRegion(outer, QRegion::Ellipse) - QRegion(outer.adjusted(inset, inset, -inset, -inset), QRegion::Ellipse);
}

// The animation time, in a one-second turn, at which the arc shows `step`.
int stepTime(int step) {
    return static_cast<int>(std::lround(step * 1000.0 / TurningArcItem::kSteps));
}

// The waiting gauge on a stage, where the speed page holds it.
struct GaugeStage {
    GaugeStage() {
        gauge.setGeometry(100, 100, 188, 188);
        gauge.setMainWindow(&stage.window);
    }
    Stage stage{QSize(400, 400)};
    WaitingGauge gauge{&stage.window};
};

}  // namespace

void RepaintTest::pacerPassesOneRepaintPerFrame() {
    QWidget window;
    PassedRequests passed(&window);
    qint64 now = 1000;
    FramePacer pacer(&window, 16, [&now] { return now; });
    // The first request passes at once.
    sendUpdateRequest(&window);
    QCOMPARE(passed.count, 1);
    // However often the window asks within the frame, it is held.
    for (int i = 0; i < 20; ++i)
        sendUpdateRequest(&window);
    settle();
    QCOMPARE(passed.count, 1);
    QVERIFY(pacer.isHolding());
    // When the frame is due, one repaint answers all that were held.
    now += 16;
    QTRY_COMPARE(passed.count, 2);
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    QCOMPARE(passed.count, 2);
    QVERIFY(!pacer.isHolding());
    // A request within the frame after it is held again; one a frame or more
    // later passes at once and paints what was held, which is not posted again.
    now += 5;
    sendUpdateRequest(&window);
    QCOMPARE(passed.count, 2);
    QVERIFY(pacer.isHolding());
    now += 40;
    sendUpdateRequest(&window);
    QCOMPARE(passed.count, 3);
    QVERIFY(!pacer.isHolding());
    // An animation at the screen's rate asks up to two milliseconds early as
    // the clocks round: that passes as the next frame, three is held.
    now += 14;
    sendUpdateRequest(&window);
    QCOMPARE(passed.count, 4);
    now += 13;
    sendUpdateRequest(&window);
    QCOMPARE(passed.count, 4);
    QVERIFY(pacer.isHolding());
    // The held frame, due in five milliseconds, comes three late; it keeps the
    // beat: the tick after it, on time, passes, and is not held for one more wake-up.
    now += 5 + 3;
    QTRY_COMPARE(passed.count, 5);
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    QCOMPARE(passed.count, 5);
    now += 13;
    sendUpdateRequest(&window);
    QCOMPARE(passed.count, 6);
    QVERIFY(!pacer.isHolding());
}

void RepaintTest::cachedButtonLooksAsAButtonAndDrawsOnce() {
    QString const style = QStringLiteral(
        "QPushButton{border:0px;color:rgb(245,249,252);background-color:rgb(35,35,35);}"
        "QPushButton{border-radius: 86px;}");
    Stage stage(QSize(400, 200));
    QPushButton plain(QStringLiteral("Start the test"), &stage.window);
    CachedLookButton cached(&stage.window);
    cached.setText(plain.text());
    QFont font = cached.font();
    font.setPixelSize(25);
    for (QPushButton* button : {&plain, static_cast<QPushButton*>(&cached)}) {
        button->setStyleSheet(style);
        button->setFont(font);
        button->resize(172, 172);
    }
    plain.move(10, 10);
    cached.move(210, 10);
    QVERIFY(stage.show());
    // What the screen shows of each, as the window painted it.
    auto const shown = [&](QPushButton const& button) { return stage.shown(button); };
    QTRY_VERIFY(cached.drawings() > 0);
    Difference const difference = differenceOf(shown(cached), shown(plain));
    QVERIFY2(difference.largest <= 2, qPrintable(QString::number(difference.largest)));
    // Repaints of the same look copy it; a new text draws it again, once.
    int const drawn = cached.drawings();
    for (int i = 0; i < 5; ++i)
        cached.repaint();
    QCOMPARE(cached.drawings(), drawn);
    cached.setText(QStringLiteral("Start"));
    plain.setText(QStringLiteral("Start"));
    cached.repaint();
    cached.repaint();
    QCOMPARE(cached.drawings(), drawn + 1);
    Difference const changed = differenceOf(shown(cached), shown(plain));
    QVERIFY2(changed.largest <= 2, qPrintable(QString::number(changed.largest)));
}

void RepaintTest::cachedLabelLooksAsALabelAndDrawsOnce_data() {
    QTest::addColumn<bool>("wrapped");
    // One line of plain text is drawn at its first paint, any other look after its second.
    QTest::newRow("one line") << false;
    QTest::newRow("wrapped") << true;
}

void RepaintTest::cachedLabelLooksAsALabelAndDrawsOnce() {
    QFETCH(bool, wrapped);
    Stage stage(QSize(420, 260));
    stage.backdrop.setStyleSheet(QStringLiteral("background: #1b1f23;"));
    QLabel plain(&stage.window);
    CachedLookLabel cached(&stage.window);
    QFont font = plain.font();
    font.setPixelSize(30);
    for (QLabel* label : {&plain, static_cast<QLabel*>(&cached)}) {
        label->setText(QStringLiteral("Sending data"));
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(wrapped);
        label->setStyleSheet(QStringLiteral("color: rgb(245, 249, 252);"));
        label->resize(200, 120);
    }
    plain.move(10, 10);
    cached.move(210, 10);
    QVERIFY(stage.show());
    auto const shown = [&](QLabel const& label) { return stage.shown(label); };
    auto const same = [&] {
        Difference const difference = differenceOf(shown(cached), shown(plain));
        return difference.largest <= 2;
    };
    // A text is kept once it is painted a second time, or at once.
    cached.repaint();
    QTRY_VERIFY(cached.drawings() > 0);
    QVERIFY(same());
    // Repaints of the same look copy it.
    int drawn = cached.drawings();
    for (int i = 0; i < 5; ++i)
        cached.repaint();
    QCOMPARE(cached.drawings(), drawn);
    // Each change of what the label shows draws it again, once, as the plain label shows it.
    std::vector<std::function<void(QLabel&)>> const changes = {
        [](QLabel& label) { label.setText(QStringLiteral("Closing")); },
        [](QLabel& label) { label.setStyleSheet(QStringLiteral("color: rgb(148, 193, 28);")); },
        [](QLabel& label) {
            QFont smaller = label.font();
            smaller.setPixelSize(18);
            label.setFont(smaller);
        },
        [](QLabel& label) { label.setAlignment(Qt::AlignLeft | Qt::AlignTop); },
        [](QLabel& label) { label.resize(160, 60); },
    };
    for (std::size_t change = 0; change < changes.size(); ++change) {
        changes[change](plain);
        changes[change](cached);
        cached.repaint();
        cached.repaint();
        settle();
        cached.repaint();
        QVERIFY2(cached.drawings() == drawn + 1, qPrintable(QStringLiteral("change %1").arg(change)));
        drawn = cached.drawings();
        QVERIFY2(same(), qPrintable(QStringLiteral("change %1").arg(change)));
    }
    // A text changed at every paint, as a live value is, is drawn once: into
    // its look, or straight and never kept.
    for (int value = 0; value < 5; ++value) {
        for (QLabel* label : {&plain, static_cast<QLabel*>(&cached)})
            label->setText(QString::number(value * 37.5));
        cached.repaint();
        settle();
        QCOMPARE(cached.drawings(), wrapped ? drawn : drawn + value + 1);
        QVERIFY(same());
    }
}

void RepaintTest::cachedLabelRepaintsBeneathItsLineAlone_data() {
    cachedLabelLooksAsALabelAndDrawsOnce_data();
}

// What repaints beneath a label showing one line repaints it only where its
// line lies; a wrapped text may take the whole box.
void RepaintTest::cachedLabelRepaintsBeneathItsLineAlone() {
    QFETCH(bool, wrapped);
    Stage stage(QSize(300, 200));
    CachedLookLabel label(&stage.window);
    QFont font = label.font();
    font.setPixelSize(30);
    label.setFont(font);
    label.setText(QStringLiteral("100.4"));
    label.setAlignment(Qt::AlignCenter);
    label.setWordWrap(wrapped);
    label.setGeometry(50, 40, 181, 120);
    QVERIFY(stage.show());
    settle();
    PaintLog paints(&label);
    // A corner of the box, far from the line through its middle.
    stage.backdrop.repaint(QRect(label.pos() + QPoint(2, 2), QSize(20, 20)));
    QCOMPARE(paints.count(), wrapped ? 1 : 0);
    stage.backdrop.repaint(QRect(label.pos() + QPoint(80, 55), QSize(20, 10)));
    QCOMPARE(paints.count(), wrapped ? 2 : 1);
    // A larger font takes a taller line, which the label then covers.
    font.setPixelSize(90);
    label.setFont(font);
    settle();
    paints.regions.clear();
    stage.backdrop.repaint(QRect(label.pos() + QPoint(80, 18), QSize(20, 10)));
    QCOMPARE(paints.count(), 1);
}

void RepaintTest::ringRepaintsOneRectangleAFrame() {
    GaugeStage shown;
    WaitingGauge& gauge = shown.gauge;
    QVERIFY(shown.stage.show());
    gauge.startGradientRotation();
    settle();
    PaintLog beneath(&shown.stage.backdrop);
    PaintLog frames(gauge.viewport());
    // Twenty turning frames of the animation's own clock, each seen beneath the transparent ring.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 20, 20000);
    QVERIFY(beneath.count() > 0);
    // Each frame is one rectangle, a small part of the square the ring turns in.
    for (std::vector<QRegion> const* log : {&frames.regions, &beneath.regions}) {
        for (QRegion const& frame : *log) {
            QCOMPARE(frame.rectCount(), 1);
            QVERIFY2(areaOf(frame) * 4 < 188 * 188, qPrintable(QString::number(areaOf(frame))));
        }
    }
    // At every step the arc lies on its band.
    gauge.turnClock().pause();
    QRegion const band = ringBand(gauge);
    for (int step = 0; step < TurningArcItem::kSteps; step += 2) {
        gauge.gradientItem()->setRotation(step * 360.0 / TurningArcItem::kSteps);
        QImage drawn(gauge.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        gauge.render(&painter, QRectF(drawn.rect()), gauge.viewport()->rect());
        painter.end();
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixelColor(x, y).alpha() > 0)
                    ++(band.contains(QPoint(x, y)) ? inside : outside);
        QVERIFY2(
            outside == 0 && inside > 0,
            qPrintable(QStringLiteral("%1 pixels outside, %2 inside at step %3").arg(outside).arg(inside).arg(step)));
    }
}

void RepaintTest::rotationWaitsUntilShown() {
    StandInWindow window;
    window.resize(300, 300);
    WaitingGauge gauge(&window);
    gauge.setGeometry(50, 50, 188, 188);
    gauge.setMainWindow(&window);
    gauge.startGradientRotation();
    QVERIFY(gauge.gradientItem());
    QCOMPARE(gauge.turnClock().state(), QAbstractAnimation::Paused);
    window.show();
    QCOMPARE(gauge.turnClock().state(), QAbstractAnimation::Running);
    gauge.startSolidRotation();
    QCOMPARE(gauge.turnClock().state(), QAbstractAnimation::Running);
    QVERIFY(gauge.solidAnimation()->state() != QAbstractAnimation::Stopped);
    QCOMPARE(gauge.gradientAnimation()->state(), QAbstractAnimation::Stopped);
}

void RepaintTest::endlessAnimationsWaitOutOfSight() {
    StandInWindow window;
    window.resize(300, 100);
    QWidget overlay(&window);
    overlay.setGeometry(0, 0, 300, 100);
    auto* bar = new ProgressBar(&overlay);
    bar->setGeometry(10, 10, 200, 5);
    bar->setColor(Qt::blue);
    bar->setAlignmentMode(QStringLiteral("Center"));
    auto* loader = new Loader(&overlay);
    loader->setGeometry(220, 20, 50, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->setPourcent(0, true);
    loader->start(Qt::black);
    QCOMPARE(bar->busyGroup()->state(), QAbstractAnimation::Running);
    QCOMPARE(loader->turnClock().state(), QAbstractAnimation::Running);
    // The overlay that holds them closes without stopping them.
    overlay.hide();
    QCOMPARE(bar->busyGroup()->state(), QAbstractAnimation::Paused);
    QCOMPARE(loader->turnClock().state(), QAbstractAnimation::Paused);
    PaintLog paints(bar->viewport());
    QTest::qWait(100);
    QCOMPARE(paints.count(), 0);
    overlay.show();
    QCOMPARE(bar->busyGroup()->state(), QAbstractAnimation::Running);
    QCOMPARE(loader->turnClock().state(), QAbstractAnimation::Running);
    QTRY_VERIFY(paints.count() > 0);
}

// A turn that starts or shows again while another runs steps at its frames:
// the two repaint together, once a step, not each at a frame of its own.
void RepaintTest::turnsInSightStepTogether() {
    GaugeStage shown;
    WaitingGauge& ring = shown.gauge;
    auto* loader = new Loader(&shown.stage.window);
    loader->setGeometry(320, 20, 50, 50);
    QVERIFY(shown.stage.show());
    ring.startGradientRotation();
    QAbstractAnimation& ringClock = ring.turnClock();
    int const stepMs = ringClock.duration();
    ringClock.setCurrentTime(3 * stepMs + stepMs / 2);
    loader->start(Qt::black);
    QAbstractAnimation& loaderClock = loader->turnClock();
    QCOMPARE(loaderClock.duration(), stepMs);
    QCOMPARE(loaderClock.currentLoopTime(), ringClock.currentLoopTime());
    loader->hide();
    ringClock.setCurrentTime(7 * stepMs + 5);
    loader->show();
    QCOMPARE(loaderClock.state(), QAbstractAnimation::Running);
    QCOMPARE(loaderClock.currentLoopTime(), 5);
}

namespace {
// Starts the gauge turning with its clock held: frames then come from the
// animation's time, stepped by the test. A late step on a busy machine would
// turn the arc farther and rightly repaint more.
QPropertyAnimation* startTurningPaused(WaitingGauge& gauge, bool gradient) {
    if (gradient)
        gauge.startGradientRotation();
    else
        gauge.startSolidRotation();
    QPropertyAnimation* const rotation = gradient ? gauge.gradientAnimation() : gauge.solidAnimation();
    gauge.turnClock().pause();
    settle();
    return rotation;
}
}  // namespace

void RepaintTest::turningArcIsDrawnOnceAndRepaintsWhereItTurns() {
    GaugeStage shown;
    WaitingGauge& gauge = shown.gauge;
    QVERIFY(shown.stage.show());
    QRegion const ring = ringBand(gauge);
    for (bool const gradient : {true, false}) {
        QPropertyAnimation* const rotation = startTurningPaused(gauge, gradient);
        PaintLog frames(gauge.viewport());
        for (int frame = 1; frame <= 20; ++frame) {
            rotation->setCurrentTime(stepTime(frame));
            settle();
        }
        QCOMPARE(frames.count(), 20);
        // A frame repaints where the arc was and is, not the whole ring.
        for (QRegion const& frame : frames.regions)
            QVERIFY2(areaOf(frame & ring) * 2 < areaOf(ring),
                     qPrintable(QStringLiteral("%1 of %2").arg(areaOf(frame & ring)).arg(areaOf(ring))));
        TurningArcItem const* const arc =
            gradient ? static_cast<TurningArcItem*>(gauge.gradientItem()) : gauge.solidItem();
        // Each step shown is drawn once: 21 so far, a whole turn's after two turns.
        QCOMPARE(arc->drawings(), 21);
        for (int frame = 21; frame <= 2 * TurningArcItem::kSteps; ++frame) {
            rotation->setCurrentTime(stepTime(frame) % 1000);
            settle();
        }
        QCOMPARE(arc->drawings(), TurningArcItem::kSteps);
    }
}

void RepaintTest::turningFrameRepaintsTheRingOnceWithNoScenePass() {
    GaugeStage shown;
    WaitingGauge& gauge = shown.gauge;
    QVERIFY(shown.stage.show());
    for (bool const gradient : {true, false}) {
        QPropertyAnimation* const rotation = startTurningPaused(gauge, gradient);
        // The scene's pass over its changed items comes as a queued call.
        EventCount scenePasses(gauge.scene(), QEvent::MetaCall);
        PaintLog frames(gauge.viewport());
        for (int frame = 1; frame <= 10; ++frame) {
            rotation->setCurrentTime(stepTime(frame));
            settle();
            QCOMPARE(frames.count(), frame);
        }
        QCOMPARE(scenePasses.count, 0);
        // A frame that turns nothing repaints nothing, nor one that turns less
        // than half a step: the steps set the frame rate.
        for (int const time : {stepTime(10), stepTime(10) + 5, stepTime(10) - 5}) {
            rotation->setCurrentTime(time);
            settle();
            QCOMPARE(frames.count(), 10);
        }
        // The frames left no trace where the arc was: the ring turned in steps
        // looks as the ring drawn whole.
        auto const onScreen = [&] {
            QPoint const at = gauge.mapTo(&shown.stage.window, QPoint());
            return shown.stage.window.screen()
                ->grabWindow(shown.stage.window.winId(), at.x(), at.y(), gauge.width(), gauge.height())
                .toImage();
        };
        QImage const stepped = onScreen();
        gauge.viewport()->update();
        settle();
        Difference const difference = differenceOf(onScreen(), stepped);
        QVERIFY2(difference.largest <= 2, qPrintable(QString::number(difference.largest)));
    }
}

// As the start page turns its ring over the dial: the same pixels as the
// see-through ring, and a frame repaints the ring alone, not the dial beneath.
void RepaintTest::ringOverItsBackdropRepaintsItselfAlone() {
    GaugeStage shown;
    WaitingGauge& gauge = shown.gauge;
    QColor const page(0xF5, 0xF9, 0xFC);
    QPalette palette = shown.stage.backdrop.palette();
    palette.setColor(shown.stage.backdrop.backgroundRole(), page);
    shown.stage.backdrop.setPalette(palette);
    SVG dial(&shown.stage.window);
    dial.setGeometry(74, 74, 240, 240);
    dial.loadFromResource(QStringLiteral("gauge"), {}, {}, true);
    dial.paintOver(page);
    dial.stackUnder(&gauge);
    // Above the ring, as the start button lies over it.
    QWidget above(&shown.stage.window);
    above.setGeometry(150, 150, 88, 88);
    QVERIFY(shown.stage.show());
    auto const ringPixels = [&] { return shown.stage.shown(QRect(100, 100, 188, 188)); };
    QPropertyAnimation* rotation = startTurningPaused(gauge, true);
    rotation->setCurrentTime(stepTime(3));
    QImage const seeThrough = ringPixels();
    QVERIFY(!gauge.paintsOwnBackdrop());

    gauge.paintOver(page);
    rotation = startTurningPaused(gauge, true);
    QTRY_VERIFY(gauge.paintsOwnBackdrop());
    rotation->setCurrentTime(stepTime(3));
    QImage const opaque = ringPixels();
    QVERIFY2(differenceOf(opaque, seeThrough).largest <= 1,
             qPrintable(QString::number(differenceOf(opaque, seeThrough).largest)));
    saveScreenshot(opaque, QStringLiteral("ring_over_its_backdrop"));

    PaintLog dialPaints(dial.viewport());
    PaintLog pagePaints(&shown.stage.backdrop);
    PaintLog viewPaints(&gauge);
    PaintLog frames(gauge.viewport());
    PaintLog abovePaints(&above);
    for (int frame = 4; frame < 4 + TurningArcItem::kSteps; ++frame) {
        rotation->setCurrentTime(stepTime(frame) % 1000);
        settle();
    }
    QCOMPARE(frames.count(), TurningArcItem::kSteps);
    QCOMPARE(dialPaints.count(), 0);
    QCOMPARE(pagePaints.count(), 0);
    QCOMPARE(viewPaints.count(), 0);
    // What lies over the ring still repaints where the arc turns under it.
    QVERIFY(abovePaints.count() > 0);

    // The other rotations turn see-through, over what changes beneath them.
    startTurningPaused(gauge, false);
    QVERIFY(!gauge.paintsOwnBackdrop());
    settle();
    QVERIFY(!gauge.paintsOwnBackdrop());
}

namespace {

// The animations that paint over a picture of what lies beneath them.
enum class OverBackdrop { Loader, SpeedArc, GrowingArc, RateChart };

// One of them over a dial on the page's colour, with a text beneath it at the
// dial's centre, as the speed page lays them out.
struct BackdropStage {
    explicit BackdropStage(OverBackdrop kind) : kind(kind) {
        QPalette palette = stage.backdrop.palette();
        palette.setColor(stage.backdrop.backgroundRole(), page);
        stage.backdrop.setPalette(palette);
        dial.setGeometry(20, 20, 360, 360);
        dial.loadFromResource(QStringLiteral("gauge"), {}, {}, true);
        dial.paintOver(page);
        text.setGeometry(150, 185, 100, 30);
        text.setAlignment(Qt::AlignCenter);
        text.setText(QStringLiteral("12.5"));
        // Light on the dial's dark disc, as the speed page writes it, and
        // masked to its line: a masked widget draws from its mask's corner.
        text.setStyleSheet(QStringLiteral("color: white"));
        text.setMask(QRegion(0, 4, 100, 22));
        switch (kind) {
        case OverBackdrop::Loader:
            animated = &loader;
            loader.setGeometry(175, 260, 50, 50);
            break;
        case OverBackdrop::SpeedArc:
            animated = &arc;
            arc.setGeometry(29, 29, 342, 342);
            break;
        case OverBackdrop::GrowingArc:
            animated = &ring;
            ring.setGeometry(106, 106, 188, 188);
            ring.setMainWindow(&stage.window);
            break;
        case OverBackdrop::RateChart:
            animated = &chart;
            chart.setGeometry(60, 120, 280, 160);
            chart.setup(QColor(0x0C, 0x66, 0xAC), QColor(0x94, 0xC1, 0x1C), 0);
            // A few points already, so that the chart shows its area from the first step.
            for (int n = -4; n <= 0; ++n)
                addChartSample(n);
            break;
        }
        for (QWidget* hidden : {static_cast<QWidget*>(&loader), static_cast<QWidget*>(&arc),
                                static_cast<QWidget*>(&ring), static_cast<QWidget*>(&chart)})
            hidden->setVisible(hidden == animated);
        text.stackUnder(animated);
    }
    // Shows the animation's step `n`, as its own clock or its caller would.
    void step(int n) {
        switch (kind) {
        case OverBackdrop::Loader: {
            loader.turnClock().pause();
            int const stepMs = loaderToRotate::kTurnMs / loaderToRotate::kSteps;
            loader.turnClock().setCurrentTime(n * stepMs + 1);
            break;
        }
        case OverBackdrop::SpeedArc:
            arc.setVal(0.3f + 0.01f * static_cast<float>(n));
            break;
        case OverBackdrop::GrowingArc:
            ring.setPercent(20 + n);
            break;
        case OverBackdrop::RateChart:
            addChartSample(n);
            break;
        }
        settle();
    }
    // A new point, rising and falling, at 21 + 4n percent of the phase.
    void addChartSample(int n) {
        samples.push_back(bitrateSample(1e6 * (10 + ((n + 5) * 7) % 5), 100, false, 21.0 + 4.0 * n));
        chart.addSamples(samples);
    }
    void paintOver() {
        switch (kind) {
        case OverBackdrop::Loader:
            loader.paintOver(page);
            break;
        case OverBackdrop::SpeedArc:
            arc.paintOver(page);
            break;
        case OverBackdrop::GrowingArc:
            ring.paintOver(page);
            break;
        case OverBackdrop::RateChart:
            chart.paintOver(page);
            break;
        }
    }
    bool paintsOwnBackdrop() const {
        return kind == OverBackdrop::Loader   ? loader.paintsOwnBackdrop()
            : kind == OverBackdrop::SpeedArc  ? arc.paintsOwnBackdrop()
            : kind == OverBackdrop::RateChart ? chart.paintsOwnBackdrop()
                                              : ring.paintsOwnBackdrop();
    }
    // The widget the animation's frames paint.
    QWidget* surface() const {
        return kind == OverBackdrop::Loader                                     ? loader.viewport()
            : kind == OverBackdrop::SpeedArc || kind == OverBackdrop::RateChart ? static_cast<QWidget*>(animated)
                                                                                : ring.viewport();
    }
    QImage onScreen() { return stage.shown(animated->geometry()); }

    OverBackdrop kind;
    QColor const page{0xF5, 0xF9, 0xFC};
    Stage stage{QSize(400, 400)};
    SVG dial{&stage.window};
    QLabel text{&stage.window};
    Loader loader{&stage.window};
    GradientGauge arc{&stage.window};
    WaitingGauge ring{&stage.window};
    ChartRateFlow chart{&stage.window};
    std::vector<korvi::TestBitrateSample> samples;
    QWidget* animated = nullptr;
};

}  // namespace

void RepaintTest::animationOverItsBackdropRepaintsItselfAlone_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("loader") << static_cast<int>(OverBackdrop::Loader);
    QTest::newRow("speed arc") << static_cast<int>(OverBackdrop::SpeedArc);
    QTest::newRow("growing arc") << static_cast<int>(OverBackdrop::GrowingArc);
    QTest::newRow("rate chart") << static_cast<int>(OverBackdrop::RateChart);
}

// The loader, the speed arc, the growing ring and the rate chart over their backdrops: the
// same pixels as drawn see-through, and a frame repaints nothing beneath them.
void RepaintTest::animationOverItsBackdropRepaintsItselfAlone() {
    QFETCH(int, kind);
    BackdropStage shown(static_cast<OverBackdrop>(kind));
    if (shown.kind == OverBackdrop::Loader)
        shown.loader.start(QColor(0x23, 0x23, 0x23));
    QVERIFY(shown.stage.show());
    shown.step(1);
    QImage const seeThrough = shown.onScreen();
    QVERIFY(!shown.paintsOwnBackdrop());

    shown.paintOver();
    shown.surface()->update();
    QTRY_VERIFY(shown.paintsOwnBackdrop());
    // Drawn again over the backdrop.
    shown.surface()->update();
    QImage const opaque = shown.onScreen();
    Difference const difference = differenceOf(opaque, seeThrough);
    QVERIFY2(difference.largest <= 1, qPrintable(QString::number(difference.largest)));
    saveScreenshot(
        opaque, QStringLiteral("over_its_backdrop_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));

    PaintLog dialPaints(shown.dial.viewport());
    PaintLog pagePaints(&shown.stage.backdrop);
    PaintLog textPaints(&shown.text);
    PaintLog frames(shown.surface());
    int const steps = 10;
    for (int n = 2; n < 2 + steps; ++n)
        shown.step(n);
    QVERIFY2(frames.count() >= steps, qPrintable(QString::number(frames.count())));
    QCOMPARE(dialPaints.count(), 0);
    QCOMPARE(pagePaints.count(), 0);
    if (shown.kind == OverBackdrop::SpeedArc) {
        // The speed arc owns its band alone: the text within it is no part of
        // its backdrop, and shows as it changes.
        QCOMPARE(textPaints.count(), 0);
        QImage const before = shown.onScreen();
        shown.text.setText(QStringLiteral("97.1"));
        QTRY_VERIFY(textPaints.count() > 0);
        QVERIFY(differenceOf(shown.onScreen(), before).largest > 64);
    }
}

void RepaintTest::turningArcTurnsAsItsItemWould() {
    QRectF const ellipse(0, 0, 186, 186);
    // The angles of whole steps, which the arc shows as they are.
    for (int degrees = 0; degrees < 360; degrees += 36) {
        SolidArcItem own(ellipse);
        own.setRotation(degrees);
        SolidArcItem transformed(ellipse);
        static_cast<QGraphicsItem&>(transformed).setRotation(degrees);
        auto const painted = [](TurningArcItem& item) {
            QImage image = transparentImage(QSize(186, 186));
            QPainter painter(&image);
            painter.setTransform(item.sceneTransform());
            item.paint(&painter, nullptr, nullptr);
            return image;
        };
        Difference const difference = differenceOf(painted(own), painted(transformed));
        QVERIFY2(difference.largest <= 2,
                 qPrintable(QStringLiteral("%1 degrees: largest %2").arg(degrees).arg(difference.largest)));
    }
}

void RepaintTest::growingArcRepaintsItsMovingEnd() {
    GaugeStage shown;
    WaitingGauge& gauge = shown.gauge;
    QVERIFY(shown.stage.show());
    gauge.setPercent(30);
    settle();
    QRegion const ring = ringBand(gauge);
    PaintLog frames(gauge.viewport());
    gauge.setPercent(32);
    QTRY_VERIFY(frames.count() > 0);
    // The end moved from about four o'clock a little clockwise: only there repaints.
    QRegion const painted = frames.all() & ring;
    QVERIFY2(areaOf(painted) * 10 < areaOf(ring),
             qPrintable(QStringLiteral("%1 of %2").arg(areaOf(painted)).arg(areaOf(ring))));
    QVERIFY(painted.boundingRect().center().x() > gauge.viewport()->width() / 2);
    // A growth within a step of two degrees repaints nothing.
    int const before = frames.count();
    gauge.setPercent(32.3);
    settle();
    QCOMPARE(frames.count(), before);
    // The arc drawn in steps looks as the arc drawn at once.
    QImage const stepped = gauge.viewport()->grab().toImage();
    gauge.growingItem()->update();
    settle();
    Difference const difference = differenceOf(gauge.viewport()->grab().toImage(), stepped);
    QVERIFY2(difference.largest < 96 && difference.mean < 0.5,
             qPrintable(QStringLiteral("largest %1, mean %2").arg(difference.largest).arg(difference.mean)));
}

namespace {

// An arc drawn over `area` alone, at `shown`, against the whole arc's pixels
// there: the same, and not an area the arc misses.
void verifyPartDrawnAsWhole(QImage const& part, QImage const& whole, double shown, QRect const& area) {
    QString const where = QStringLiteral("%1 in (%2, %3)").arg(shown).arg(area.x()).arg(area.y());
    Difference const difference = differenceOf(part, whole);
    QVERIFY2(difference.largest <= 1, qPrintable(where + QStringLiteral(": largest %1").arg(difference.largest)));
    QVERIFY2(differenceOf(whole, transparentImage(area.size())).largest > 64, qPrintable(where));
}

}  // namespace

// The growing arc copies a ready picture of its ring: over a clip it draws
// what it draws whole, at its ends, across its start at twelve o'clock and
// along it; it looks as the arc stroked; and one picture serves every span.
void RepaintTest::growingArcDrawsFromOnePicture() {
    QRectF const ellipse(0, 0, 186, 186);
    struct Case {
        double percent;
        QRect clip;
    };
    GrowthingSolidArcItem item(ellipse);
    for (Case const& shown : {Case{0.3, {150, 120, 30, 30}}, Case{0.3, {0, 0, 186, 40}}, Case{0.97, {80, 0, 30, 20}},
                              Case{0.5, {60, 160, 60, 26}}, Case{0.72, {0, 60, 30, 60}}, Case{0.9, {0, 0, 60, 60}},
                              Case{1, {0, 0, 40, 40}}}) {
        item.setPercent(shown.percent);
        auto const drawn = [&](QRect const& clip, bool stroked) {
            QImage image = transparentImage(QSize(186, 186));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (!clip.isEmpty())
                painter.setClipRect(clip);
            if (stroked)
                item.ArcItem::paint(&painter, nullptr, nullptr);
            else
                item.paint(&painter, nullptr, nullptr);
            return image;
        };
        QImage const whole = drawn({}, false);
        verifyPartDrawnAsWhole(drawn(shown.clip, false).copy(shown.clip), whole.copy(shown.clip), shown.percent,
                               shown.clip);
        // The curves of a stroke cut where the arc ends lie a little apart
        // from the whole ring's, under half a pixel.
        Difference const difference = differenceOf(whole, drawn({}, true));
        QVERIFY2(difference.largest < 128 && difference.mean < 0.5,
                 qPrintable(QStringLiteral("%1: largest %2, mean %3")
                                .arg(shown.percent)
                                .arg(difference.largest)
                                .arg(difference.mean)));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(item.drawings(), 1);
    item.setPercent(0);
    QImage nothing = transparentImage(QSize(186, 186));
    QPainter painter(&nothing);
    item.paint(&painter, nullptr, nullptr);
    painter.end();
    QCOMPARE(differenceOf(nothing, transparentImage(QSize(186, 186))).largest, 0);
}

void RepaintTest::turningArcLooksAsDrawnAtEachAngle() {
    QRectF const ellipse(0, 0, 186, 186);
    GradientArcItem turning(ellipse);
    GradientArcItem drawn(ellipse);
    // Whole steps, and angles between them, which show the nearest step.
    struct Angle {
        double turned;
        double shown;
    };
    for (Angle const angle : {Angle{0, 0}, Angle{36, 36}, Angle{40, 36}, Angle{113, 108}, Angle{179, 180},
                              Angle{252, 252}, Angle{355, 360}}) {
        turning.setRotation(angle.turned);
        QCOMPARE(turning.shownDegrees(), std::fmod(angle.shown, 360.0));
        QImage fromPicture = transparentImage(QSize(186, 186));
        {
            QPainter painter(&fromPicture);
            turning.paint(&painter, nullptr, nullptr);
        }
        QImage direct = transparentImage(QSize(186, 186));
        {
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(93, 93);
            painter.rotate(angle.shown);
            painter.translate(-93, -93);
            drawn.ArcItem::paint(&painter, nullptr, nullptr);
        }
        Difference const difference = differenceOf(fromPicture, direct);
        QVERIFY2(difference.largest <= 2,
                 qPrintable(QStringLiteral("%1 degrees: largest %2, mean %3")
                                .arg(angle.turned)
                                .arg(difference.largest)
                                .arg(difference.mean)));
    }
    // One picture for each step shown: 0, 36, 108, 180, 252 (360 is 0).
    QCOMPARE(turning.drawings(), 5);
}

void RepaintTest::gradientGaugeLooksAsItsGradient_data() {
    QTest::addColumn<float>("value");
    QTest::newRow("whole") << 1.0f;
    QTest::newRow("its end at twelve o'clock") << 0.5f;
    QTest::newRow("its end at two") << 0.69f;
    QTest::newRow("a sliver") << 0.004f;
}

// The arc, whole or up to its value, as its pen would stroke it.
void RepaintTest::gradientGaugeLooksAsItsGradient() {
    QFETCH(float, value);
    GradientGauge gauge(nullptr);
    gauge.resize(342, 342);
    gauge.setValProperty(value);
    QImage const painted = renderToImage(gauge);
    QImage direct = transparentImage(QSize(342, 342));
    QPainter painter(&direct);
    painter.setRenderHint(QPainter::Antialiasing);
    QConicalGradient gradient(QPointF(171, 171), 0);
    for (auto const& [at, colour] : std::initializer_list<std::pair<double, QColor>>{{0.0, QColor(0xE9, 0x54, 0x19)},
                                                                                     {0.3, QColor(0xF7, 0xB1, 0x34)},
                                                                                     {0.4, QColor(0x52, 0xAB, 0x35)},
                                                                                     {0.55, QColor(0x4C, 0xBC, 0xC1)},
                                                                                     {0.7, QColor(0x11, 0x61, 0x9E)},
                                                                                     {0.75, QColor(0x11, 0x61, 0x9E)},
                                                                                     {0.8, QColor(0xE3, 0x0C, 0x2B)},
                                                                                     {1.0, QColor(0xE9, 0x54, 0x19)}})
        gradient.setColorAt(at, colour);
    QPen pen(QBrush(gradient), 66);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawArc(QRect(33, 33, 276, 276), GradientGauge::startAngle, GradientGauge::spanFor(value));
    painter.end();
    // Compared as they show over the dial, where pixels all but see-through count for as little.
    auto const shown = [](QImage const& arc) {
        QImage over(arc.size(), QImage::Format_RGB32);
        over.fill(QColor(0x1B, 0x1F, 0x23));
        QPainter(&over).drawImage(0, 0, arc);
        return over;
    };
    // The rims are the whole arc's, whose curves split elsewhere than a shorter
    // arc's, a fraction of a pixel apart: only their edge pixels may differ.
    Difference const difference = differenceOf(shown(painted), shown(direct));
    QVERIFY2(difference.mean < 0.05, qPrintable(QString::number(difference.mean)));
    // The moving end, between the rims, is cut as the pen's flat end.
    double const end = (GradientGauge::startAngle + GradientGauge::spanFor(value)) / 16.0 * std::numbers::pi / 180;
    QRect const endArea =
        QRect(0, 0, 32, 32)
            .translated(QPoint(int(171 + 138 * std::cos(end)), int(171 - 138 * std::sin(end))) - QPoint(16, 16));
    Difference const atEnd = differenceOf(shown(painted).copy(endArea), shown(direct).copy(endArea));
    QVERIFY2(atEnd.largest <= 8, qPrintable(QString::number(atEnd.largest)));
}

// A repaint of the arc's moving end strokes only the part there, and draws
// there what a repaint of the whole arc draws, wherever the end lies.
void RepaintTest::gradientGaugeEndRepaintDrawsAsTheWholeArc() {
    struct Case {
        float value;
        QRect area;
    };
    for (Case const& shown :
         {Case{0.5f, {150, 0, 40, 60}}, Case{0.2f, {0, 150, 60, 40}}, Case{0.9f, {260, 200, 70, 50}},
          Case{0.35f, {20, 20, 80, 80}}, Case{1.0f, {200, 260, 90, 70}}}) {
        GradientGauge gauge(nullptr);
        gauge.resize(342, 342);
        gauge.setValProperty(shown.value);
        QImage const whole = renderToImage(gauge).copy(shown.area);
        // Rendered alone, the area lands at the picture's corner.
        QImage end = transparentImage(shown.area.size());
        gauge.render(&end, QPoint(), QRegion(shown.area), QWidget::DrawChildren | QWidget::IgnoreMask);
        verifyPartDrawnAsWhole(end, whole, shown.value, shown.area);
        if (QTest::currentTestFailed())
            return;
    }
}

void RepaintTest::gradientGaugeRepaintsTheChangedEndOnly() {
    Stage stage(QSize(400, 400));
    GradientGauge gauge(&stage.window);
    gauge.setGeometry(20, 20, 342, 342);
    QVERIFY(stage.show());
    gauge.setValProperty(0.5f);
    settle();
    PaintLog beneath(&stage.backdrop);
    gauge.setValProperty(0.52f);
    QTRY_VERIFY(beneath.count() > 0);
    QRect const changed = beneath.all().boundingRect().translated(-gauge.pos());
    // The arc's end moved from twelve o'clock a little clockwise: only that corner repaints.
    QVERIFY2(changed.width() * changed.height() * 20 < 342 * 342,
             qPrintable(QStringLiteral("%1 x %2").arg(changed.width()).arg(changed.height())));
    QVERIFY(changed.contains(171, 10));
    int const before = beneath.count();
    // A value that moves the end by less than an eighth of a degree, a sixth of
    // a pixel there, repaints nothing.
    gauge.setValProperty(0.5203f);
    settle();
    QCOMPARE(beneath.count(), before);
}

void RepaintTest::unitGaugeRepaintsWhenOtherTicksLight() {
    Stage stage(QSize(440, 440));
    UnitGauge gauge(&stage.window);
    gauge.setGeometry(0, 0, 440, 440);
    QVERIFY(stage.show());
    gauge.setVal(0.51f);
    settle();
    PaintLog paints(&gauge);
    // 0.53 lights the same ticks as 0.51 (0 to 50).
    gauge.setVal(0.53f);
    settle();
    QCOMPARE(paints.count(), 0);
    auto const shown = [&] { return stage.shown(QRect(0, 0, 440, 440)); };
    // Tick 55 lights, then goes out: each time only its strokes repaint, as a
    // whole repaint draws them.
    for (float const value : {0.56f, 0.51f}) {
        paints.regions.clear();
        gauge.setVal(value);
        QTRY_COMPARE(paints.count(), 1);
        QRect const changed = paints.all().boundingRect();
        QVERIFY2(changed.width() * changed.height() * 20 < 440 * 440,
                 qPrintable(QStringLiteral("%1 x %2").arg(changed.width()).arg(changed.height())));
        QVERIFY(changed.contains(256, 87));
        QImage const partly = shown();
        gauge.repaint();
        QCOMPARE(differenceOf(shown(), partly).largest, 0);
    }
}

void RepaintTest::bandedPaintsDrawAsOnePaint_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("one device pixel a pixel") << qreal(1);
    QTest::newRow("two") << qreal(2);
    QTest::newRow("one and a half") << qreal(1.5);
}

void RepaintTest::bandedPaintsDrawAsOnePaint() {
    QFETCH(qreal, ratio);
    QSize const size(300, 300);
    auto const canvas = [&] {
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        return image;
    };
    // Every device pixel its own colour, so that a row copied from elsewhere shows.
    QImage pattern = canvas();
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    QPixmap const picture = QPixmap::fromImage(pattern);
    // Two overlapping rectangles taller than a band, as a repaint's region holds.
    QRegion const region = QRegion(2, 4, 200, 252) | QRegion(150, 2, 140, 296);
    QPolygonF const shape{{10, 290}, {40, 8}, {280, 30}, {230, 260}};
    auto const paint = [&](bool banded) {
        QImage image = canvas();
        QPainter painter(&image);
        painter.setClipRegion(region);
        if (banded)
            copyPicture(painter, picture, region);
        else
            painter.drawPixmap(QRect(QPoint(), size), picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 90, 200, 160));
        if (banded)
            paintInBands(painter, region.boundingRect(), [&] { painter.drawPolygon(shape); });
        else
            painter.drawPolygon(shape);
        return image;
    };
    QCOMPARE(differenceOf(paint(true), paint(false)).largest, 0);
    // Each band begins on a whole device row and holds no more rows than asked.
    std::vector<QRect> const bands = rowBands(QRect(0, 1, 10, 297), ratio, kShapeBandRows);
    QCOMPARE(bands.front().top(), 1);
    QCOMPARE(bands.back().bottom(), 297);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        QVERIFY(bands[i].height() * ratio <= kShapeBandRows);
        if (i > 0) {
            QCOMPARE(bands[i].top(), bands[i - 1].bottom() + 1);
            qreal const deviceTop = bands[i].top() * ratio;
            QCOMPARE(deviceTop, std::round(deviceTop));
        }
    }
}

void RepaintTest::unitGaugeDrawsItsTicksOnceForASize() {
    Stage stage(QSize(440, 440));
    UnitGauge gauge(&stage.window);
    gauge.setGeometry(0, 0, 440, 440);
    QVERIFY(stage.show());
    gauge.setVal(0.549f);
    settle();
    QCOMPARE(gauge.drawings(), 1);
    // A value easing about tick 55, as the samples of a steady rate do, then
    // leaps across several ticks, up and down, and to either end.
    for (float const value : {0.551f, 0.549f, 0.551f, 0.549f, 0.9f, 0.3f, 1.0f, 0.0f, 0.77f}) {
        gauge.setVal(value);
        settle();
        QCOMPARE(gauge.drawings(), 1);
        // What it copies is what a gauge new at that value shows.
        UnitGauge fresh(nullptr);
        fresh.resize(gauge.size());
        fresh.setVal(value);
        QVERIFY2(differenceOf(gauge.grab().toImage(), fresh.grab().toImage()).largest == 0,
                 qPrintable(QString::number(value)));
    }
    gauge.resize(400, 400);
    settle();
    QCOMPARE(gauge.drawings(), 2);
}

// The gauge's mask holds every pixel its ticks draw, lit or out, and little
// else: the speed arc moving beneath it between two ticks repaints nothing of it.
void RepaintTest::unitGaugeMaskHoldsItsTicksAlone() {
    for (int const side : {440, 400}) {
        UnitGauge gauge(nullptr);
        gauge.resize(side, side);
        for (float const value : {0.0f, 1.0f}) {
            gauge.setVal(value);
            // Drawn whole, beyond its mask, on nothing.
            QImage drawn = transparentImage(gauge.size());
            gauge.render(&drawn, QPoint(), QRegion(), QWidget::IgnoreMask);
            QRegion const mask = gauge.mask();
            int inked = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (qAlpha(drawn.pixel(x, y)) > 0) {
                        ++inked;
                        QVERIFY2(mask.contains(QPoint(x, y)),
                                 qPrintable(QStringLiteral("%1 at %2: (%3, %4)").arg(side).arg(value).arg(x).arg(y)));
                    }
            QVERIFY(inked > 0);
            // Strips of rows about thin slanted strokes hold some times their
            // ink; the ring the ticks lie on holds twenty times it.
            QVERIFY2(areaOf(mask) < 8 * inked, qPrintable(QStringLiteral("%1 of %2").arg(areaOf(mask)).arg(inked)));
        }
    }
}

void RepaintTest::rateChartBelowItsTopRepaintsTheNewSegmentAndTheLevelRows() {
    Stage stage(QSize(490, 201));
    ChartRateFlow chart(&stage.window);
    chart.setGeometry(0, 0, 490, 201);
    chart.setup(QColor(0x0C, 0x66, 0xAC), QColor(0x94, 0xC1, 0x1C), 0);
    QVERIFY(stage.show());
    auto const shown = [&] { return stage.shown(chart.geometry()); };
    PaintLog paints(&chart);
    // A download climbing to its rate, then wavering about it below the top it reached.
    std::vector<korvi::TestBitrateSample> const phase = recordedPhase(90, 100e6, 5);
    std::vector<korvi::TestBitrateSample> samples;
    int small = 0;
    for (korvi::TestBitrateSample const& sample : phase) {
        samples.push_back(sample.copy());
        paints.regions.clear();
        chart.addSamples(samples);
        settle();
        qint64 area = 0;
        for (QRect const& rect : paints.all())
            area += qint64(rect.width()) * rect.height();
        small += area * 3 < qint64(490) * 201 ? 1 : 0;
        // What a new point repainted is what the whole chart drawn again shows.
        QImage const partly = shown();
        chart.repaint();
        QCOMPARE(differenceOf(shown(), partly).largest, 0);
    }
    QVERIFY2(small >= 30, qPrintable(QString::number(small)));
    // A new top rescales every point: the whole chart repaints.
    paints.regions.clear();
    samples.push_back(bitrateSample(50e6, 100, false, 100));
    chart.addSamples(samples);
    settle();
    QCOMPARE(paints.all().boundingRect(), chart.rect());
}

void RepaintTest::drawingViewCopiesWhatItDrew() {
    Stage stage(QSize(300, 300));
    SVG view(&stage.window);
    view.setGeometry(10, 10, 280, 280);
    view.loadFromResource(QStringLiteral("gauge"), {}, {}, true);
    QVERIFY(stage.show());
    auto const shown = [&] { return stage.shown(QRect(10, 10, 280, 280)); };
    // The first paint passes over the scene; its pixels are kept just after.
    QImage const drawn = shown();
    QTRY_COMPARE(view.drawings(), 1);
    // Repaints over it copy them, as the scene drew them.
    for (int i = 0; i < 5; ++i)
        view.viewport()->repaint();
    QCOMPARE(view.drawings(), 1);
    QCOMPARE(differenceOf(shown(), drawn).largest, 0);
    // Its pixels let go, it draws the same ones again from the drawing.
    view.scene()->update();
    QTRY_COMPARE(view.drawings(), 2);
    QCOMPARE(differenceOf(shown(), drawn).largest, 0);
    // Another drawing is drawn again, once.
    view.loadFromResource(QStringLiteral("line"), {}, {}, true);
    QImage const other = shown();
    QTRY_COMPARE(view.drawings(), 3);
    view.viewport()->repaint();
    QCOMPARE(view.drawings(), 3);
    QCOMPARE(differenceOf(shown(), other).largest, 0);
    QVERIFY(differenceOf(other, drawn).largest > 0);
}

void RepaintTest::opaqueDrawingViewSparesTheZoneHoldingIt() {
    Stage stage(QSize(300, 300));
    QColor const page(0xF5, 0xF9, 0xFC);
    QPalette palette = stage.backdrop.palette();
    palette.setColor(stage.backdrop.backgroundRole(), page);
    stage.backdrop.setPalette(palette);
    // As the dial's zone holds its disc, under an animation.
    QWidget zone(&stage.window);
    zone.setGeometry(0, 0, 300, 300);
    SVG view(&zone);
    view.setGeometry(10, 10, 280, 280);
    view.loadFromResource(QStringLiteral("gauge"), {}, {}, true);
    QWidget animation(&zone);
    animation.setGeometry(100, 100, 20, 20);
    QVERIFY(stage.show());
    auto const shown = [&] { return stage.shown(QRect(10, 10, 280, 280)); };
    QImage const seeThrough = shown();
    PaintLog holder(&zone);
    animation.update();
    QTRY_VERIFY(holder.count() > 0);
    view.paintOver(page);
    QImage const opaque = shown();
    // The same pixels, to the rounding of drawing over the colour first.
    QVERIFY(differenceOf(opaque, seeThrough).largest <= 1);
    int const before = holder.count();
    for (int i = 0; i < 3; ++i)
        animation.repaint();
    QCOMPARE(holder.count(), before);
}

// A view clipped to its drawing, as the speed page's chart panel hugs the dial:
// the same pixels, and what changes where it shows nothing, beneath it or over
// it, repaints neither the view nor the zone holding it, once the zone is
// narrowed to its children too.
void RepaintTest::clippedViewSparesWhereItShowsNothing() {
    Stage stage(QSize(700, 300));
    QWidget beneath(&stage.window);
    beneath.setGeometry(0, 140, 30, 30);
    QWidget zone(&stage.window);
    zone.setGeometry(0, 0, 700, 300);
    SVG panel(&zone);
    panel.setGeometry(0, 0, 664, 283);
    panel.loadFromResource(QStringLiteral("ZWRT"), {}, {}, true);
    QWidget over(&stage.window);
    over.setGeometry(0, 100, 30, 30);
    QVERIFY(stage.show());
    auto const shown = [&] { return stage.shown(QRect(0, 0, 664, 283)); };
    QImage const whole = shown();
    panel.clipToDrawing();
    QVERIFY(differenceOf(shown(), whole).largest == 0);
    // The corner the changes take lies where the panel shows nothing, and the panel is not all corner.
    QVERIFY(!panel.mask().intersects(QRect(0, 100, 30, 70)));
    QVERIFY(panel.mask().contains(QPoint(400, 150)));

    PaintLog panelPaints(panel.viewport());
    PaintLog zonePaints(&zone);
    auto const changeBesideThePanel = [&] {
        for (QWidget* changing : {&beneath, &over})
            changing->repaint();
    };
    changeBesideThePanel();
    QCOMPARE(panelPaints.count(), 0);
    QVERIFY(zonePaints.count() > 0);
    maskToChildren(&zone);
    settle();
    int const before = zonePaints.count();
    changeBesideThePanel();
    QCOMPARE(panelPaints.count(), 0);
    QCOMPARE(zonePaints.count(), before);
}

// A page covered by an opaque zone never paints itself: the zone's paint is the
// page's, and either is told once however often the page repaints.
void RepaintTest::firstPaintIsToldOnce_data() {
    QTest::addColumn<bool>("coveredByAnOpaqueChild");
    QTest::newRow("painting itself") << false;
    QTest::newRow("covered by an opaque child") << true;
}

void RepaintTest::firstPaintIsToldOnce() {
    QFETCH(bool, coveredByAnOpaqueChild);
    QWidget window;
    window.resize(120, 80);
    auto* page = new QWidget(&window);
    page->setGeometry(window.rect());
    page->setAutoFillBackground(true);
    if (coveredByAnOpaqueChild) {
        auto* zone = new QWidget(page);
        zone->setGeometry(page->rect());
        zone->setAutoFillBackground(true);
    }
    int told = 0;
    whenFirstPainted(page, [&told] { ++told; });
    // Filters installed later see the events first.
    PaintLog pagePaints(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(told, 1);
    QCOMPARE(pagePaints.count() == 0, coveredByAnOpaqueChild);
    for (int repaint = 0; repaint < 3; ++repaint)
        page->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(told, 1);
}
