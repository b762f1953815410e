#pragma once

#include <QString>

#include "base/history_store.h"

// The per-user data folder and the temporary folder, given once by the main window.
class AppPaths {
public:
    static AppPaths& instance();

    // The main window's paths; the caches fill from them on first request.
    void setMainWindowPaths(QString const& dataPath, QString const& tempPath);
    QString dataPath();
    // The temporary folder, or the data folder when none was given.
    QString tempPath();

    // The start-up migration of this user's folders; `history` is the main
    // window's open history store, absent when it could not be opened.
    void migrateDataDirectory(HistoryDatabase const* history);
    void removeTokenFile();

private:
    AppPaths() = default;

    QString m_windowDataPath;
    QString m_windowTempPath;
    QString m_dataPath;
    QString m_tempPath;
};
