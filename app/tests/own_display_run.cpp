// Runs a test program on an X server of its own: korvi_own_display <program> [arguments].
// A test that moves the pointer or clicks through the X server would otherwise
// reach the windows of tests running beside it on a shared display, and theirs it.
#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

#include "private_x_server.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: korvi_own_display <program> [arguments]\n");
        return 2;
    }
    PrivateXServer server;
    // The size of the screen the other tests have.
    if (!server.start(QSize(1920, 1080))) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 2;
    }
    QProcess test;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.name());
    test.setProcessEnvironment(environment);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    test.setInputChannelMode(QProcess::ForwardedInputChannel);
    test.start(arguments.takeFirst(), arguments);
    if (!test.waitForStarted(-1) || !test.waitForFinished(-1)) {
        std::fprintf(stderr, "%s\n", qPrintable(test.errorString()));
        return 2;
    }
    return test.exitStatus() == QProcess::NormalExit ? test.exitCode() : 1;
}
