// The desktop program's entry point: checks the system, hands over to a running
// instance, sets up crash reports and the engine log, prepares the data folder
// and its stores, and runs the Qt loop. The main window and the controller that
// drives the engine join here once they exist; until then a plain window stands
// in for the main window, and closing it ends the program.
#include <QDir>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>
#include <QtDebug>

#include "api/engine.h"
#include "engine_log/engine_log_sink.h"
#include "shell/app_fonts.h"
#include "shell/app_paths.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/crash_reporter.h"
#include "shell/history_store.h"
#include "shell/runtime_check.h"
#include "shell/settings_store.h"
#include "shell/single_instance.h"
#include "shell/version_number.h"

namespace {

constexpr char kApplicationName[] = "Korvi";

void setUpCrashReports(QString const& dataPath, QString const& tempPath) {
    crash_report::Options options;
    options.databasePath = tempPath + QStringLiteral(".sentry_native");
    options.release = QStringLiteral("korviv2@") + QString::fromLatin1(kAppVersion);
    options.dsn = QStringLiteral(KORVI_CRASH_REPORT_DSN);
    options.attachments = [] {
        auto log = engineLogBuffer().copyWithin(std::chrono::milliseconds(500));
        return std::map<std::string, std::string>{{"engine.log", log.value_or("(engine log busy)\n")}};
    };
    // Reports stay on this machine; another user's folder gives way to our own.
    crash_report::init(options, dataPath + QStringLiteral("crash-reports"));
}

}  // namespace

int main(int argc, char** argv) {
    if (!checkRuntimeEnvironment())
        return 1;
    registerEngineMetaTypes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto app = std::make_unique<Application>(argc, argv);
    if (singleInstanceClient())
        return 0;

    QString const home =
        QStandardPaths::locate(QStandardPaths::HomeLocation, QString(), QStandardPaths::LocateDirectory);
    QString const dataPath = home + QStringLiteral(".local/share/") + kApplicationName + "/";
    // The temporary folder TMPDIR names, so that each user and each test run keeps its own.
    QString const tempPath = QDir::tempPath() + "/";
    setUpCrashReports(dataPath, tempPath);
    korvi::internal::set_log_callback(engineLogSink);
    QString const openGlInfo = openGlInfoText();
    QCoreApplication::setApplicationName(kApplicationName);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication::setFont(AppFonts::instance().regularFont());

    CommandLine const commandLine = parseCommandLine(QCoreApplication::arguments());
    if (commandLine.vlcHardwareDecoding)
        qputenv("VLC_HW_DEC", "1");

    QDir().mkpath(dataPath);
    AppPaths::instance().setMainWindowPaths(dataPath, tempPath);
    auto history = openHistoryDatabase(dataPath + QStringLiteral("history.db"));
    AppPaths::instance().migrateDataDirectory(history ? &*history : nullptr);
    auto settings = std::make_unique<UserTable>(dataPath);

    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("MainWindow"));
    window->setWindowTitle(kApplicationName);
    window->resize(1000, 680);
    app->setMainWindow(window.get());
    window->show();
    qInfo().noquote() << QStringLiteral("Starting Korvi GUI v") + QString::fromLatin1(kAppVersion);
    qInfo().noquote() << openGlInfo;
    qInfo() << "Connection count" << commandLine.connectionCount;
    singleInstanceServer(window.get());

    int const status = QApplication::exec();
    app->setMainWindow(nullptr);
    window.reset();
    settings.reset();
    crash_report::close();
    app.reset();
    return status;
}
