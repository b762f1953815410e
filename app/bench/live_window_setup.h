// The real window with its engine against the stand-in, in a network of the
// process's own, as the end-to-end tests open it: for the benchmarks that run
// whole tests from the program's own pages.
#pragma once

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "api/engine.h"
#include "base/page_registry.h"
#include "bench/bench_loop.h"
#include "controller/application_controller.h"
#include "pages/live/page_speed_test.h"
#include "pages/live/tests/private_network.h"
#include "pages/live/tests/short_server_configuration.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/real_test_home.h"
#include "tests/stand_in_start_up.h"
#include "tests/web_engine_trust.h"
#include "window/main_window.h"

// Moves the process into a network of its own: first in main, before anything
// starts a thread, as the namespace is the whole process's. False, after saying
// why on the error stream, when it cannot.
inline bool enterBenchNetwork() {
    QString const noNetwork = enterPrivateNetwork();
    if (noNetwork.isEmpty())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(noNetwork));
    return false;
}

// The window as the screen shows it, saved as <name>.png in the folder
// KORVI_SCREENSHOTS_DIR names; without that folder nothing is saved.
inline void saveScreenshot(QWidget* window, QString const& name) {
    QString const folder = qEnvironmentVariable("KORVI_SCREENSHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->screen()->grabWindow(window->winId()).save(folder + "/" + name + ".png");
}

// How long a phase of the speed test lasts, and over how many connections (0: as configured).
struct SpeedPhase {
    char const* name;  // "Download", "Upload"
    int durationMs;
    int connections = 0;
};

// The short tests' server configuration, the phases given lasting as they say.
inline std::string speedConfiguration(korvi::testbed::TestbedProcess const& standIn,
                                      std::initializer_list<SpeedPhase> phases) {
    QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(shortServerConfiguration(standIn))).object();
    QJsonObject speed = answer[QStringLiteral("SpeedConfig")].toObject();
    for (SpeedPhase const& phase : phases) {
        QJsonObject part = speed[phase.name].toObject();
        part[QStringLiteral("Duration")] = phase.durationMs;
        if (phase.connections > 0) {
            part[QStringLiteral("Threads")] = phase.connections;
            part[QStringLiteral("ThreadsMax")] = phase.connections;
        }
        speed[phase.name] = part;
    }
    answer[QStringLiteral("SpeedConfig")] = speed;
    return QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
}

struct LiveWindow {
    std::unique_ptr<korvi::testbed::TestbedProcess> standIn;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;

    // The stand-in started with `options` and trusted, the window open with
    // `connections` as the command line's count, its start-up ended. False,
    // after saying why on the error stream, when it failed.
    bool open(int connections, korvi::testbed::StartOptions options = {}) {
        std::string const failed = opened(connections, std::move(options));
        if (!failed.empty())
            std::fprintf(stderr, "%s\n", failed.c_str());
        return failed.empty();
    }

    // That opening; a text saying why on failure.
    std::string opened(int connections, korvi::testbed::StartOptions options) {
        auto started = korvi::testbed::TestbedProcess::start(std::move(options));
        if (!started)
            return "stand-in: " + started.error();
        standIn = std::move(*started);
        if (pointStartUpAtStandIn(*standIn) <= 0)
            return "the stand-in's CA is not trusted";
        disableWebEngineSandboxForRoot();
        QString const unprepared = prepareRealTestHome(*standIn, folder.path());
        if (!unprepared.isEmpty())
            return unprepared.toStdString();
        window = std::make_unique<MainWindow>(connections, folder.filePath(QStringLiteral("data/")),
                                              folder.filePath(QStringLiteral("tmp/")));
        window->show();
        if (!runUntil([this] { return startUpEnded(*window); }, 60000))
            return "the start-up did not end, on page " + std::to_string(window->currentPage());
        if (!runUntil([] { return publicIpv4Known(); }, 60000))
            return "the engine knows no public address";
        return {};
    }

    // Picks the side menu's entry and presses its page's start button, as
    // the user does; whether the test began.
    bool startFromMenu(QString const& entry) {
        if (!runUntil([this] { return !window->controller()->testInProgress(); }, 60000))
            return false;
        window->openMenuEntry(entry);
        // The entry's own page holds the one start button that shows.
        QPushButton* launch = nullptr;
        for (auto* button : window->findChildren<QPushButton*>(QStringLiteral("BUTTON_launch")))
            if (button->isVisible())
                launch = button;
        if (!launch)
            return false;
        launch->click();
        return runUntil([this] { return window->controller()->testInProgress(); }, 60000);
    }

    bool waitForTestEnd(int boundMs) {
        return runUntil([this] { return !window->controller()->testInProgress(); }, boundMs);
    }

    void close() {
        if (!window)
            return;
        window->close();
        runUntil([] { return !korvi::Engine::getInstance().active(); }, 30000);
        window.reset();
    }
};
