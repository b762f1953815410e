// The side menu and the top bar with the real engine on the window's loop,
// against the stand-in: a speed test chosen in the menu reaches the engine with
// its configuration, and the stop button cancels it, then turns back into the
// menu button once the cancelled test has ended.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "api/engine.h"
#include "bars/root_menu_top.h"
#include "bars/root_menus.h"
#include "base/tests/test_folder.h"
#include "base/theme.h"
#include "controller/application_controller.h"
#include "overlay/front_of_all.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/real_pointer.h"
#include "tests/stand_in_test_start.h"
#include "tests/window_overlay.h"
#include "widgets/tests/widget_test_support.h"
#include "window/application.h"
#include "window/main_window.h"

namespace {

using enum korvi::EventType;

constexpr int kEngineWaitMs = 60000;
constexpr int kConnections = 4;
constexpr int kResultDelayMs = 6000;

template <typename T = QWidget>
T* child(QWidget* root, char const* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class NavigationEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { START_STAND_IN_FOR_START_UP(m_standIn); }

    void speedTestFromTheSideMenuReachesTheEngineAndStopsFromTheTopBar() {
        // The test's server list never comes: the test is still running when cancelled.
        m_standIn->setFault({.path = "/ruvaV2/getServers", .action = korvi::testbed::FaultAction::StallAfter});
        TestFolder folder;
        storeStandInConsent(folder.path("data/"));
        // As started with "-t 4".
        MainWindow window(kConnections, folder.path("data/"), folder.path("tmp/"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto& engine = korvi::Engine::getInstance();
        QTRY_VERIFY_WITH_TIMEOUT(engine.active(), kEngineWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay()->isShown(), kEngineWaitMs);

        auto* top = PageRegistry::find<RootMenuTop>(RegistryEntry::RootMenuTop);
        auto* button = child<QPushButton>(top, "BUTTON_rootMenu");
        QSignalSpy cancels(&window, &MainWindow::forceCancelSignal);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(cancels.count(), 0);

        window.hoverChanged(button);
        QTRY_VERIFY(window.isRootMenuOpen());
        auto* menu = PageRegistry::find<RootMenus>(RegistryEntry::RootMenus);
        QTest::mouseClick(child<QPushButton>(child(menu, "CELL_menu_2"), "BUTTON_cellRootMenu"), Qt::LeftButton);
        QCOMPARE(window.controller()->chosenTestKind(), ApplicationController::Speed);
        QCOMPARE(window.currentPage(), int(MainWindow::SpeedPage));

        // What the speed page's start button does.
        window.controller()->launchTests();
        QTRY_VERIFY_WITH_TIMEOUT(window.controller()->testInProgress(), kEngineWaitMs);
        auto const test = engine.test();
        QVERIFY(test);
        auto const config = test->config();
        QCOMPARE(int(config.type()), int(korvi::TestType::speed));
        // The store's first-run protocol, and the command line's connections both ways.
        QCOMPARE(int(config.speed().protocol()), int(korvi::ProtocolType::http));
        QCOMPARE(int(config.speed().download().threads()), kConnections);
        QCOMPARE(int(config.speed().upload().threads()), kConnections);
        QCOMPARE(config.customInterruptEvents().size(), std::size_t(3));
        QVERIFY(window.controller()->poolChosenAutomatically());
        // The entry closed the menu; a running test keeps it shut.
        QTRY_VERIFY(!window.isRootMenuOpen());
        window.openRootMenu(true);
        QVERIFY(!window.isRootMenuOpen());

        // A phase event while the engine holds the test turns the button into the stop button.
        top->updateForEvent(KorviEventTestSpeedDownloadConnect);
        QCOMPARE(button->text(), QString(QChar(0xE065)));
        QCOMPARE(button->styleSheet(), Theme::stopButtonStyle);
        QVERIFY(child(top, "LOGO_up")->isVisibleTo(top));
        QCOMPARE(child(top, "LOGO_down")->styleSheet(), Theme::formGreenTextStyle);
        saveScreenshot(window.grab().toImage(), QStringLiteral("top_bar_during_test"));

        // A lost network while the engine holds the test: the cause, then the status it was saved with.
        window.controller()->testAbortedNetworkUnavailable(QStringLiteral("NoConnection"));
        QCOMPARE(overlay()->currentKind(), OverlayKind::Message);
        QString saved = window.text("TestSavedWithStatus", true);
        saved.replace(QLatin1String("%1"), window.text("None"));
        QCOMPARE(child<QLabel>(&window, "TXT_frontOfAll")->text(),
                 window.text("NoConnection") + QStringLiteral("<br/>") + saved);
        overlay()->kill();

        // The cancelled test's result reaches the service late: its series ends only then.
        m_standIn->setFault({.path = "/ruvaV2/saveResult", .delayMs = kResultDelayMs});
        // The pointer's moves reach the window's hover rules, as in the program.
        static_cast<Application*>(qApp)->setMainWindow(&window);
        RealPointer pointer;
        QVERIFY(pointer.valid());
        QVERIFY(pointer.click(*button));
        QCOMPARE(cancels.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(overlay()->currentKind(), OverlayKind::Toast, kEngineWaitMs);
        QCOMPARE(child<QLabel>(&window, "TXT_frontOfAll")->text(), window.text("TestCanceled"));
        // The pointer goes to the subtitle and back while the series ends: the stop button under it.
        QVERIFY(engine.info().testsActive());
        QVERIFY(pointer.moveTo(*child(top, "ZONE_menuTop_subtitle"), QPoint(750, 15)));
        QCOMPARE(button->styleSheet(), Theme::stopButtonStyle);
        QVERIFY(pointer.moveTo(*button));
        QCOMPARE(button->styleSheet(), Theme::stopOverButtonStyle);
        QVERIFY(engine.info().testsActive());
        QTRY_VERIFY_WITH_TIMEOUT(!window.controller()->testInProgress(), kEngineWaitMs);
        // No test left: the button under the resting pointer opens the menu again.
        QCOMPARE(button->text(), QString(QChar(0xE001)));
        QCOMPARE(button->styleSheet(), Theme::greenBlockStyle);
        m_standIn->clearFaults();

        window.close();
        QTRY_VERIFY_WITH_TIMEOUT(!engine.active(), kEngineWaitMs);
    }

private:
    std::unique_ptr<korvi::testbed::TestbedProcess> m_standIn;
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    NavigationEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "navigation_engine_test.moc"
