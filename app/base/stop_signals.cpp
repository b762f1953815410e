#include "base/stop_signals.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler's end of the pair; the loop reads the other.
int g_signalWrite = -1;

void onSignal(int) {
    char const byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t const written = ::write(g_signalWrite, &byte, 1);
}

}  // namespace

void onStopSignals(QObject* owner, std::function<void()> close) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    g_signalWrite = pair[0];
    auto* notifier = new QSocketNotifier(pair[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, close = std::move(close)] {
        char bytes[16];
        while (::read(notifier->socket(), bytes, sizeof bytes) > 0) {}
        // One close: the window ends the engine, and the engine's stop ends the program.
        notifier->setEnabled(false);
        close();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
