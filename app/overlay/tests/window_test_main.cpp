#include <QTest>

#include "tests/web_engine_trust.h"
#include "window/application.h"
#include "window_test.h"

int main(int argc, char** argv) {
    // The consent display builds the dialog's web view.
    disableWebEngineSandboxForRoot();
    Application app(argc, argv);
    WindowTest window;
    return QTest::qExec(&window, argc, argv);
}
