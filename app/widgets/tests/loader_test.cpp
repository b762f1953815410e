#include "widgets/loader.h"

#include <QGraphicsScene>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include "tests/widget_test_support.h"
#include "tests/widgets_tests.h"

namespace {

loaderToRotate* turningItem(Loader& loader) {
    QList<QGraphicsItem*> const items = loader.scene()->items();
    return items.size() == 1 ? qobject_cast<loaderToRotate*>(items.first()->toGraphicsObject()) : nullptr;
}

}  // namespace

void LoaderTest::looksAsDrawnThroughEffects_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    // The speed page's and the rows' loaders, the history's and the covers'.
    QTest::newRow("50, dark") << QSize(50, 50) << QColor(0x23, 0x23, 0x23);
    QTest::newRow("90, dark") << QSize(90, 90) << QColor(0x23, 0x23, 0x23);
    QTest::newRow("80, green") << QSize(80, 80) << QColor(0x94, 0xC1, 0x1C);
    QTest::newRow("120 x 60, red") << QSize(120, 60) << QColor(0xE3, 0x0C, 0x2B);
}

void LoaderTest::looksAsDrawnThroughEffects() {
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    StandInWindow window;
    window.resize(2 * size.width() + 20, size.height() + 20);
    QWidget backdrop(&window);
    backdrop.setGeometry(QRect(QPoint(), window.size()));
    backdrop.setStyleSheet(QStringLiteral("background: #808080;"));
    Loader loader(&window);
    loader.setGeometry(QRect(QPoint(10, 10), size));
    EffectDrawnLoader effects(&window, size, colour);
    effects.view().move(size.width() + 10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    loader.start(colour);
    loaderToRotate* const item = turningItem(loader);
    QVERIFY(item);
    // Held still at each angle: stopped, its drawing shown again and turned by hand.
    loader.stop(false);
    item->setVisible(true);
    auto const onScreen = [&](QWidget const& widget) {
        settle();
        QPoint const at = widget.mapTo(&window, QPoint());
        return window.screen()
            ->grabWindow(window.winId(), at.x(), at.y(), widget.width(), widget.height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // Every fifth step of its turn, which the loader shows as it is.
    for (int step = 0; step < loaderToRotate::kSteps; step += 5) {
        double const degrees = step * 360.0 / loaderToRotate::kSteps;
        item->setRotation(degrees);
        effects.turnTo(degrees);
        QImage const turned = onScreen(loader);
        QImage const drawn = onScreen(effects.view());
        Difference const difference = differenceOf(turned, drawn);
        QString const figures =
            QStringLiteral("%1 degrees: largest %2, mean %3").arg(degrees).arg(difference.largest).arg(difference.mean);
        if (degrees == 0) {
            // Unturned, the picture is what the effects drew, pixel for pixel.
            QVERIFY2(difference.largest <= 2, qPrintable(figures));
        } else {
            // Turned, only the edges differ, a little, as the picture is resampled.
            QVERIFY2(difference.largest <= 64 && difference.mean < 1.5, qPrintable(figures));
        }
        if (step == 10) {
            saveScreenshot(turned, QStringLiteral("loader_%1_turned").arg(QTest::currentDataTag()));
            saveScreenshot(drawn, QStringLiteral("loader_%1_through_effects").arg(QTest::currentDataTag()));
        }
    }
}

void LoaderTest::turningFrameOnlyTurnsThePicture() {
    StandInWindow window;
    window.resize(120, 120);
    Loader loader(&window);
    loader.setGeometry(35, 35, 50, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    loader.start(QColor(0x23, 0x23, 0x23));
    loaderToRotate* const item = turningItem(loader);
    QVERIFY(item);
    QTRY_COMPARE(item->drawings(), 1);
    EventCount frames(loader.viewport(), QEvent::Paint);
    // The scene's pass over its changed items comes as a queued call.
    EventCount scenePasses(loader.scene(), QEvent::MetaCall);
    // Twenty frames of the animation's own clock, each turning the picture made once.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count >= 20, 20000);
    QCOMPARE(item->drawings(), 1);
    QCOMPARE(scenePasses.count, 0);
    QVERIFY(!loader.graphicsEffect());
    QVERIFY(!item->graphicsEffect());
    // A start while running keeps the picture; a new colour after a stop makes it once more.
    loader.start(Qt::red);
    loader.stop(false);
    loader.start(QColor(0x94, 0xC1, 0x1C));
    int const before = frames.count;
    QTRY_VERIFY_WITH_TIMEOUT(frames.count >= before + 10, 20000);
    QCOMPARE(item->drawings(), 2);
    QCOMPARE(loader.colour(), QColor(0x94, 0xC1, 0x1C));
}
