#include "live_pages_test.h"
#include "live_tests_test.h"
#include "private_network.h"
#include "tests/run_test_objects.h"
#include "window/application.h"

int main(int argc, char** argv) {
    // Before anything starts a thread: the namespace is the whole process's.
    QString const noNetwork = enterPrivateNetwork();
    Application app(argc, argv);
    LivePagesTest pages;
    LiveTestsTest live(noNetwork);
    return runTestObjects(argc, argv, {&pages, &live});
}
