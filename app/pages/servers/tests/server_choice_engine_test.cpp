// The server list fed by the real engine from the stand-in's pool lists: the
// rows and the globe window, a refresh while the list is open, and a failed
// refresh with 100 pools held (the choice closes) or 101 (the globe is built);
// and the location page whose addresses come from the stand-in.
#include <QGraphicsView>
#include <QLabel>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "bars/root_menu_bottom.h"
#include "base/tests/test_folder.h"
#include "controller/application_controller.h"
#include "controller/environment_events.h"
#include "controller/location_display.h"
#include "overlay/front_of_all.h"
#include "pages/live/page_speed_test.h"
#include "pages/servers/coos_tooltip.h"
#include "pages/servers/no_border_3d.h"
#include "pages/servers/page_coos_choice.h"
#include "pages/servers/page_servers_list.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/received_events.h"
#include "tests/stand_in_test_start.h"
#include "widgets/map/qgv_map.h"
#include "widgets/tests/widget_test_support.h"
#include "window/main_window.h"

namespace {

using enum korvi::EventType;

constexpr int kEngineWaitMs = 60000;

PageSpeedTest* speedPage() {
    return PageRegistry::find<PageSpeedTest>(RegistryEntry::PageSpeedTest);
}

PageServersList* openList() {
    return speedPage() ? dynamic_cast<PageServersList*>(speedPage()->serverList()) : nullptr;
}

QListView* rows(PageServersList* page) {
    return page->findChild<QListView*>(QStringLiteral("LIST_servers"));
}

}  // namespace

class ServerChoiceEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_events.emplace();
        START_STAND_IN_FOR_START_UP(m_standIn);
        // The map's tiles and the automatic-location marker from this stand-in.
        QByteArray const host = "127.0.0.1:" + QByteArray::number(m_standIn->httpsPort());
        qputenv("KORVI_MAP_TILE_HOST", host);
        qputenv("KORVI_APP_WEB_HOST", host);
        storeStandInConsent(m_folder.path("data/"));
        m_window = std::make_unique<MainWindow>(0, m_folder.path("data/"), m_folder.path("tmp/"));
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(startUpEnded(*m_window), kEngineWaitMs);
        m_window->showPage(MainWindow::SpeedPage);
        QVERIFY(speedPage());
    }

    void cleanupTestCase() {
        if (m_window)
            m_window->close();
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanup() {
        m_standIn->clearFaults();
        if (speedPage())
            speedPage()->closeChooseServer();
        m_window->display(OverlayKind::Close, QString(), OverlayClose::Stay);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every pool of the engine's list gets a row; the reset builds the globe window.
    void poolLists_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("5") << 5;
        QTest::newRow("250") << 250;
        QTest::newRow("1200") << 1200;
    }

    void poolLists() {
        QFETCH(int, count);
        m_standIn->setServerPools(std::uint32_t(count));
        open();
        PageServersList* page = openList();
        QTRY_COMPARE_WITH_TIMEOUT(page->rowCount(), count, kEngineWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(PageRegistry::widget(RegistryEntry::NoBorder3D), kEngineWaitMs);
        QVERIFY(!page->loading());
        QCOMPARE(page->pools().size(), count);
        QCOMPARE(page->pools().back().poolId(), std::uint32_t(count));
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("ZONE_loading"))->isVisible());
    }

    // A second pool list while the page is open: the page drops the rows it no longer
    // holds and chooses from its own copies.
    void refreshWhileOpen() {
        m_standIn->setServerPools(250);
        open();
        PageServersList* page = openList();
        QTRY_VERIFY_WITH_TIMEOUT(PageRegistry::widget(RegistryEntry::NoBorder3D), kEngineWaitMs);
        QCOMPARE(page->rowCount(), 250);
        m_standIn->setServerPools(5);
        long const resets = m_events->count(KorviEventTestSpeedServersPoolsReset);
        m_window->controller()->runAppAction();
        QTRY_VERIFY_WITH_TIMEOUT(m_events->count(KorviEventTestSpeedServersPoolsReset) > resets, kEngineWaitMs);
        QCOMPARE(page->rowCount(), 5);
        QCOMPARE(page->pools().size(), 5);

        ApplicationController& controller = *m_window->controller();
        controller.selectCliType(QStringLiteral("Speed"));
        QRect const second = rows(page)->visualRect(rows(page)->model()->index(1, 0));
        QVERIFY(second.isValid());
        QTest::mouseClick(rows(page)->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(speedPage()->chosenPoolId, 2u);
        QVERIFY(speedPage()->chosenPoolIpV6);
        QCOMPARE(controller.preparedTests().front().speed().poolId(), 2u);
        QCOMPARE(int(controller.preparedTests().front().speed().poolIpVersion()), 6);
        QVERIFY(!openList());
        QTRY_VERIFY(!PageRegistry::widget(RegistryEntry::NoBorder3D));
    }

    // A failed refresh: with 100 pools held the choice closes with the toast; with
    // 101 the list keeps them and shows the globe.
    void failedRefresh_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("kept");
        QTest::newRow("100") << 100 << false;
        QTest::newRow("101") << 101 << true;
    }

    void failedRefresh() {
        QFETCH(int, count);
        QFETCH(bool, kept);
        m_standIn->setServerPools(std::uint32_t(count));
        open();
        QTRY_VERIFY_WITH_TIMEOUT(PageRegistry::widget(RegistryEntry::NoBorder3D), kEngineWaitMs);
        m_standIn->setFault({.path = "/ruvaV2/getPoolList", .status = 500});
        long const errors = m_events->count(KorviEventTestSpeedServersPoolsError);
        m_window->controller()->runAppAction();
        QTRY_VERIFY_WITH_TIMEOUT(m_events->count(KorviEventTestSpeedServersPoolsError) > errors, kEngineWaitMs);
        auto* overlay = PageRegistry::find<FrontOfAll>(RegistryEntry::FrontOfAll);
        if (!kept) {
            QVERIFY(!openList());
            QCOMPARE(overlay->currentKind(), OverlayKind::Toast);
            QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("TXT_frontOfAll"))->text(),
                     m_window->text("GetPoolError"));
            return;
        }
        PageServersList* page = openList();
        QVERIFY(page);
        auto* window = PageRegistry::find<NoBorder3D>(RegistryEntry::NoBorder3D);
        QVERIFY(window && window->isVisible());
        QWidget* popup = page->findChild<QWidget*>(QStringLiteral("ZONE_popup"));
        m_window->move(m_window->pos() + QPoint(25, 15));
        QTRY_COMPARE(window->pos(), popup->mapToGlobal(QPoint(0, 0)));
    }

    // The network gone while a pool-list refresh is pending: a list drawn with rows
    // stays open and usable, with no toast.
    void networkLostKeepsADrawnList() {
        m_standIn->setServerPools(5);
        open();
        PageServersList* page = openList();
        QTRY_COMPARE_WITH_TIMEOUT(page->rowCount(), 5, kEngineWaitMs);
        ApplicationController& controller = *m_window->controller();
        auto const action = static_cast<ApplicationController::AppType>(controller.pendingAppAction());
        controller.setAppAction(ApplicationController::List);
        controller.receiveFromEngine(KorviEventNetworkUnavailable);
        controller.setAppAction(action);
        QCOMPARE(openList(), page);
        QVERIFY(PageRegistry::find<FrontOfAll>(RegistryEntry::FrontOfAll)->currentKind() != OverlayKind::Toast);
    }

    // A position put on the map by a double press: its address from the stand-in shows
    // on the page, and once validated in the bottom bar, with the tooltip's source.
    void locationChosenOnTheMap() {
        m_standIn->setCannedAnswer("reversegeocode", "by-coordinates");
        m_window->openCoosChoice(true);
        auto* page = PageRegistry::find<PageCoosChoice>(RegistryEntry::PageCoosChoice);
        QVERIFY(page);
        QSignalSpy tiles(QGV::getNetworkManager(), &QNetworkAccessManager::finished);
        qint64 now = 1'000'000;
        page->setClock([&now] { return now; });
        page->setMarker();
        QWidget* view = page->map()->geoView()->viewport();
        QPoint const point = view->rect().center() + QPoint(-40, 30);
        QTest::mousePress(view, Qt::LeftButton, {}, point);
        now += 150;
        QTest::mousePress(view, Qt::LeftButton, {}, point);
        QGV::GeoPos const chosen = page->chosen();
        QString const address =
            QStringLiteral("Point %1, %2").arg(storedCoordinate(chosen.lat), storedCoordinate(chosen.lon));
        auto* shown = page->findChild<QLabel*>(QStringLiteral("TXT_address"));
        QTRY_COMPARE_WITH_TIMEOUT(shown->text(), address, kEngineWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(requested("/ArcGIS/") && requested("/img/autoLocation.png"), kEngineWaitMs);
        // The picture for people to look at shows the map drawn, not the tiles still on their way.
        QVERIFY(QTest::qWaitFor([&] { return tiles.size() >= 6; }, kEngineWaitMs));
        saveScreenshot(m_window->grab().toImage(), QStringLiteral("location_choice_stand_in"));

        page->findChild<QPushButton*>(QStringLiteral("BUTTON_valid"))->click();
        QVERIFY(!PageRegistry::coosChoiceOpen());
        auto* bar = PageRegistry::find<RootMenuBottom>(RegistryEntry::RootMenuBottom);
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("TXT_menuBottom_coos"))->text(), address);
        QCOMPARE(bar->locationMethodText(), m_window->text("Manual"));
        QCOMPARE(PageRegistry::find<CoosTooltip>(RegistryEntry::CoosTooltip)->locationSource(),
                 QStringLiteral("Human"));
        QCOMPARE(m_window->userValue(QStringLiteral("autoGeo")), QStringLiteral("false"));
        QCOMPARE(m_window->userValue(QStringLiteral("lat")), storedCoordinate(chosen.lat));
    }

    // Opening the hardware view shows the engine's network there and in the bottom bar.
    void networkShownInTheBarAndPanel() {
        m_window->display(OverlayKind::Close, QString(), OverlayClose::Stay);
        m_window->swapHardwareInfo(true, false);
        NetworkPanelTexts const texts = networkPanelTexts(korvi::Engine::getInstance().network());
        auto* bar = PageRegistry::find<RootMenuBottom>(RegistryEntry::RootMenuBottom);
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("TXT_menuBottom_infos_net"))->text(), texts.ispText);
        QWidget* panel = PageRegistry::widget(RegistryEntry::HardwareInfos);
        QVERIFY(panel);
        QStringList shown;
        for (QLabel const* label : panel->findChildren<QLabel*>())
            shown << label->text();
        QVERIFY2(shown.contains(texts.interfaceText), qPrintable(shown.join('|')));
        m_window->swapHardwareInfo(false, true);
    }

    // The engine's device report reaches the bottom bar and the hardware view.
    void deviceShownInTheBarAndPanel() {
        m_window->controller()->receiveFromEngine(KorviEventDeviceUpdated);
        DeviceTexts const texts = deviceTexts(korvi::Engine::getInstance().device());
        auto* bar = PageRegistry::find<RootMenuBottom>(RegistryEntry::RootMenuBottom);
        QVERIFY(
            bar->findChild<QLabel*>(QStringLiteral("TXT_menuBottom_infos_hard"))->text().endsWith("\n" + texts.kernel));
        QStringList shown;
        for (QLabel const* label : PageRegistry::widget(RegistryEntry::HardwareInfos)->findChildren<QLabel*>())
            shown << label->text();
        QVERIFY2(shown.contains(texts.kernel), qPrintable(shown.join('|')));
    }

private:
    bool requested(char const* pathStart) {
        for (auto const& request : m_standIn->requests()) {
            if (request.path.starts_with(pathStart))
                return true;
        }
        return false;
    }

    void open() {
        speedPage()->findChild<QPushButton*>(QStringLiteral("BUTTON_serverChoice"))->click();
        QVERIFY(openList());
    }

    // Made once the test runner has installed its own message handler.
    std::optional<ReceivedEvents> m_events;
    TestFolder m_folder;
    std::unique_ptr<korvi::testbed::TestbedProcess> m_standIn;
    std::unique_ptr<MainWindow> m_window;
};

QTEST_MAIN(ServerChoiceEngineTest)
#include "server_choice_engine_test.moc"
