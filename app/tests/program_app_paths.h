// The folder the program's path cache holds for the whole run of a test program.
#pragma once

#include <QTemporaryDir>

#include "base/app_paths.h"

// The program keeps the folders of its first window for as long as it runs, having only one,
// and each later window's start-up writes there again. A test program that opens a window per
// test over a fresh folder calls this before its first window: the cache then holds a folder
// of the test program's own, removed as the program ends, instead of a test's folder, which
// would come back after the test removed it.
inline void holdAppPathsInTheTestProgramsFolder() {
    static QTemporaryDir folder;
    AppPaths& paths = AppPaths::instance();
    paths.setMainWindowPaths(folder.filePath(QStringLiteral("data/")), folder.filePath(QStringLiteral("tmp/")));
    static_cast<void>(paths.dataPath());
    static_cast<void>(paths.tempPath());
}
