#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "consent_test.h"
#include "tests/web_engine_trust.h"
#include "window/application.h"

int main(int argc, char** argv) {
    disableWebEngineSandboxForRoot();
    // The web engine keeps its profile and its NSS database in HOME: a fresh one per run.
    QTemporaryDir home;
    if (!qEnvironmentVariableIsSet("KORVI_CONSENT_CHILD"))
        qputenv("HOME", QFile::encodeName(home.path()));
    Application app(argc, argv);
    if (qEnvironmentVariableIsSet("KORVI_CONSENT_CHILD"))
        return runConsentCloseChild();
    ConsentTest test;
    return QTest::qExec(&test, argc, argv);
}
