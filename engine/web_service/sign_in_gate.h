#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "runtime/export.h"

namespace korvi {

// The sign-ins of the whole process, the engine's and its host's: one at a time, and
// after one that brought no token (an error answer or a time-out alike) none before a
// pause that grows with the failures in a row, 2 s doubling up to 30 s. The engine and
// its host each sign in for a token of their own; left to themselves, both had one open
// at once at every start and every retry. Thread-safe: the engine signs in on its
// thread, a host on its own.
class KORVI_EXPORT SignInGate {
public:
    // Steady time; the gate reads it for its pause alone.
    using Clock = std::function<std::chrono::milliseconds()>;
    using ListenerId = std::uint64_t;

    // What a sign-in that asks to go is told.
    struct Turn {
        // It goes now; its sender calls finish once it has ended.
        bool granted = false;
        // Not granted: the pause left to run, or 0 while another sign-in is open.
        std::chrono::milliseconds pauseLeft{0};
    };

    // The process's one gate, which the engine and a host share.
    static SignInGate& process();

    // On the steady clock when `clock` is empty.
    explicit SignInGate(Clock clock = {});
    SignInGate(SignInGate const&) = delete;
    SignInGate& operator=(SignInGate const&) = delete;

    Turn tryBegin();
    // The granted sign-in has ended: with a token the pause is over, without one it
    // grows. Then every listener is called, on this thread.
    void finish(bool signedIn);
    // The granted sign-in was given up without a verdict (its sender stopped): the
    // pause stays as it was. Then every listener is called, on this thread.
    void abandon();
    // Ends the pause and its count; a sign-in open stays so. For an engine start,
    // which knows nothing yet of the service.
    void forgetFailures();

    // `listener` is called each time a sign-in ends, so that one refused while it was
    // open can ask again; it must only hand the news to its own thread, and must not
    // subscribe or unsubscribe from inside. Once unsubscribe has returned it is neither
    // running nor called again.
    ListenerId subscribe(std::function<void()> listener);
    void unsubscribe(ListenerId id);

private:
    void tellListeners();

    Clock m_clock;
    std::mutex m_mutex;
    bool m_open = false;
    unsigned m_failures = 0;
    std::chrono::milliseconds m_pausedUntil{0};
    // Held while listeners run, so that unsubscribe waits for a call under way;
    // recursive, as a listener may let its thread sign in and finish at once.
    std::recursive_mutex m_listenersMutex;
    std::map<ListenerId, std::function<void()>> m_listeners;
    ListenerId m_nextListener = 1;
};

}  // namespace korvi
