#include <QTemporaryDir>
#include <QTest>

#include "info_page_test.h"
#include "tests/web_engine_trust.h"
#include "window/application.h"

int main(int argc, char** argv) {
    disableWebEngineSandboxForRoot();
    // The web engine keeps its profile and its NSS database in HOME: a fresh one per run.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    Application app(argc, argv);
    InfoPageTest test;
    return QTest::qExec(&test, argc, argv);
}
