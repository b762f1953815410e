// The main window as the window's own tests use it.
#pragma once

#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "window/main_window.h"

// These tests drive the controller themselves. The real engine, tested on its
// own, would start on the window's loop and outlive it.
inline void holdEngineStart(MainWindow& window) {
    window.findChild<QTimer*>(QStringLiteral("engineStartTimer"))->stop();
}

// A shown window over the folder's data and temporary paths, without the engine.
inline std::unique_ptr<MainWindow> makeTestWindow(QTemporaryDir const& home) {
    auto window =
        std::make_unique<MainWindow>(0, home.filePath(QStringLiteral("data/")), home.filePath(QStringLiteral("tmp/")));
    holdEngineStart(*window);
    window->show();
    return window;
}
