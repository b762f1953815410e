// The start-up sequence end to end: the real engine and the program's own
// account client against the stand-in.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "api/engine.h"
#include "controller/application_controller.h"
#include "menus/front_of_all.h"
#include "menus/gdpr_ask.h"
#include "shell/main_window.h"
#include "shell/settings_store.h"
#include "shell/tests/test_folder.h"
#include "shell/tls_trust.h"
#include "testbed/fixture/probe_hosts.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/stand_in_test_start.h"
#include "tests/window_overlay.h"
#include "web_service/service_envelope.h"

namespace {

// Generous for a busy machine, yet short enough that a failed wait, which Qt's
// QTRY macros prolong to three times this to suggest a better limit, is still
// reported before the test function's own time limit ends the whole program.
constexpr int kWaitMs = 20000;

// The program's own account requests, in order, as "<operation>" or, for a
// history synchronisation, "<operation>:<action>:<ids>". The engine's own calls
// to the same service are left out: the program's authentication names its
// service "ui" and its hello always says it is no sandbox.
QStringList programRequests(korvi::testbed::TestbedProcess& standIn) {
    QStringList operations;
    for (auto const& request : standIn.requests()) {
        auto const path = QString::fromStdString(request.path);
        if (!path.startsWith(QLatin1String("/ruvaV2/")) || !request.deciphered)
            continue;
        auto const operation = path.mid(8);
        auto const body = QJsonDocument::fromJson(QByteArray::fromStdString(*request.deciphered)).object();
        if (operation == QLatin1String("authentication") && body.value("appService") != QLatin1String("ui"))
            continue;
        if (operation == QLatin1String("hello") && !body.contains(QLatin1String("sandbox")))
            continue;
        if (operation == QLatin1String("synchronizeHistory")) {
            QStringList ids;
            for (auto const& id : body.value("ids").toArray())
                ids << QString::number(id.toInteger());
            operations << operation + ":" + body.value("action").toString() + ":" + ids.join(',');
            continue;
        }
        if (operation == QLatin1String("reversegeocode"))
            continue;
        operations << operation;
    }
    return operations;
}

}  // namespace

// The start page moves straight on to the preferred test's page once the sequence is over.
#define REACH_START_PAGE()                                                                                             \
    do {                                                                                                               \
        QTRY_COMPARE_WITH_TIMEOUT(m_window->currentPage(), int(MainWindow::SpeedPage), kWaitMs);                       \
        QCOMPARE(m_window->previousPage(), int(MainWindow::StartPage));                                                \
    } while (false)

class AccountStartUpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { START_STAND_IN_FOR_START_UP(m_standIn); }

    void init() {
        m_folder = std::make_unique<TestFolder>();
        QVERIFY(QDir().mkpath(m_folder->path("data/")));
        m_standIn->resetWebService();
        m_standIn->clearFaults();
        m_standIn->clearRequests();
        online(true);
    }

    void cleanup() {
        closeWindow();
        m_folder.reset();
    }

    // With a token kept from the run before, the sequence says hello at once, then reads the configuration.
    void usableTokenGoesStraightToHello() {
        pointStartUpAtStandIn(*m_standIn);
        storeStandInConsent(m_folder->path("data/"));
        openWindow();
        REACH_START_PAGE();
        QCOMPARE(programRequests(*m_standIn), (QStringList{"authentication", "hello", "getAppConfig"}));
        QVERIFY(m_folder->exists("data/token"));
        closeWindow();

        m_standIn->clearRequests();
        openWindow();
        REACH_START_PAGE();
        QCOMPARE(programRequests(*m_standIn), (QStringList{"hello", "getAppConfig"}));
    }

    void offline_data() {
        QTest::addColumn<QString>("consent");
        QTest::newRow("consent stored") << "3";
        QTest::newRow("no consent") << "";
    }

    // Offline with a consent the program starts without the service; without one it says so, with a Retry.
    void offline() {
        QFETCH(QString, consent);
        online(false);
        storeUserValue("GDPR", consent);
        openWindow();
        if (!consent.isEmpty()) {
            REACH_START_PAGE();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(overlayText(*m_window).contains(QLatin1String("AE500")), kWaitMs);
            auto const* retry = m_window->findChild<QPushButton*>(QStringLiteral("BUTTON_continue"));
            QVERIFY(retry->isVisible());
            QCOMPARE(retry->text(), m_window->text("Retry").toUpper());
            QCOMPARE(m_window->currentPage(), 0);
        }
        QVERIFY(programRequests(*m_standIn).isEmpty());
    }

    void refusedAuthentication_data() {
        QTest::addColumn<QString>("consent");
        QTest::newRow("consent stored") << "3";
        QTest::newRow("no consent") << "";
    }

    // A 401 ends the sequence without hello: at the start page with a consent, at a notice without.
    void refusedAuthentication() {
        QFETCH(QString, consent);
        storeUserValue("GDPR", consent);
        m_standIn->setFault({.path = "/ruvaV2/authentication", .status = 401});
        openWindow();
        if (!consent.isEmpty()) {
            REACH_START_PAGE();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(overlayText(*m_window), m_window->text("CancelTestError"), kWaitMs);
            QCOMPARE(overlay()->currentKind(), int(FrontOfAll::Panel));
        }
        QCOMPARE(programRequests(*m_standIn), QStringList{});
    }

    // Newer terms than those accepted: the dialog asks, and accepting stores the service's version.
    void newerTermsAreAskedAndStored() {
        pointStartUpAtStandIn(*m_standIn);
        storeStandInConsent(m_folder->path("data/"));
        m_standIn->setCannedAnswer("getAppConfig", "new-eula");
        openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(overlay()->consentDialog() && overlay()->consentDialog()->isVisible(), kWaitMs);
        QTest::mouseClick(overlay()->consentDialog()->findChild<QPushButton*>(QStringLiteral("BUTTON_GDPR_yes")),
                          Qt::LeftButton);
        REACH_START_PAGE();
        QCOMPARE(userValue("GDPR"), QStringLiteral("4"));
    }

    // A newer program is offered with its version and a download button.
    void newerProgramIsOffered() {
        pointStartUpAtStandIn(*m_standIn);
        storeStandInConsent(m_folder->path("data/"));
        m_standIn->setCannedAnswer("getAppConfig", "new-app");
        openWindow();
        QTRY_COMPARE_WITH_TIMEOUT(overlay()->currentKind(), int(FrontOfAll::Panel), kWaitMs);
        QVERIFY2(overlayText(*m_window).contains(QLatin1String("2.16.0")), qPrintable(overlayText(*m_window)));
        auto const* download = m_window->findChild<QPushButton*>(QStringLiteral("BUTTON_continue"));
        QVERIFY(download->isVisible());
        QCOMPARE(download->text(), m_window->text("Download").toUpper());
        QCOMPARE(m_window->currentPage(), 0);
    }

    void resultsToDelete_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("signed in") << true
                                   << QStringList{"authentication", "hello", "getAppConfig",
                                                  "synchronizeHistory:delete:1,2,3"};
        QTest::newRow("not signed in") << false << QStringList{"authentication", "hello", "getAppConfig"};
    }

    // The results the service names are deleted here; the service hears of it only from a signed-in user.
    void resultsToDelete() {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, requests);
        pointStartUpAtStandIn(*m_standIn);
        storeStandInConsent(m_folder->path("data/"));
        if (signedIn) {
            storeUserValue("Identity", "ann@example.test");
            storeUserValue("Credential", encryptStoredText(QStringLiteral("secret")));
        }
        m_standIn->setCannedAnswer("hello", "delete-from-history");
        openWindow();
        REACH_START_PAGE();
        QCOMPARE(programRequests(*m_standIn), requests);
        QCOMPARE(m_window->controller()->historyIdsToDelete, (std::vector<std::uint64_t>{1, 2, 3}));
    }

private:
    void online(bool reachable) {
        auto const host =
            reachable ? korvi::testbed::acceptingProbeHost(*m_standIn) : korvi::testbed::refusingProbeHost(*m_standIn);
        qputenv("KORVI_CONNECTIVITY_PROBE_HOST", QByteArray::fromStdString(host));
    }

    void storeUserValue(char const* key, QString const& value) {
        writeUserValue(UserTable(m_folder->path("data/")).database(), QString::fromLatin1(key), value);
    }

    QString userValue(char const* key) const {
        return readUserValue(UserTable(m_folder->path("data/")).database(), QString::fromLatin1(key));
    }

    void openWindow() {
        m_window = std::make_unique<MainWindow>(0, m_folder->path("data/"), m_folder->path("tmp/"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void closeWindow() {
        CLOSE_ENGINE_WINDOW(m_window, kWaitMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<korvi::testbed::TestbedProcess> m_standIn;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

QTEST_MAIN(AccountStartUpTest)
#include "account_start_up_test.moc"
