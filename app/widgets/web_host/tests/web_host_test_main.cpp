#include <QApplication>

#include "host_protocol_test.h"
#include "tests/run_test_objects.h"
#include "tests/web_engine_trust.h"
#include "web_view_process_test.h"

int main(int argc, char** argv) {
    disableWebEngineSandboxForRoot();
    QApplication app(argc, argv);
    HostProtocolTest protocol;
    WebViewProcessTest process;
    return runTestObjects(argc, argv, {&protocol, &process});
}
