#pragma once

#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "api/c_boundary.h"

namespace korvi {
class EventLoopDelegate;
}  // namespace korvi

namespace korvi::api {

// The thread and the adapter that the engine runs on through the flat interface,
// both known from the first instruction of a start: the adapter until the engine
// leaves its loop (at the end of its stop, or of a start that failed), the thread
// for good, as the engine's. It also knows every call of the engine's, a
// delegate's or an adapter's functions from its check until it returns, so that
// the first start overlaps no call on another thread. Any thread.
class EngineSeat {
public:
    static EngineSeat& instance();

    // One call as the seat knows it, from its check until it returns.
    class Call {
    public:
        ~Call();
        Call(Call const&) = delete;
        Call& operator=(Call const&) = delete;

        // Why the call may not go on, or null.
        Refusal refusal() const { return m_refusal; }

    private:
        friend class EngineSeat;
        // A call counted as under way on this thread.
        explicit Call(EngineSeat& seat) : m_seat(&seat) {}
        // A change of this adapter under way.
        Call(EngineSeat& seat, void const* adapter) : m_seat(&seat), m_adapter(adapter) {}
        // A call refused: nothing is under way.
        explicit Call(Refusal refusal) : m_refusal(refusal) {}

        EngineSeat* m_seat = nullptr;
        void const* m_adapter = nullptr;
        Refusal m_refusal = nullptr;
    };

    // A call of the engine's or a delegate's functions: refused from a thread
    // other than the engine's once it is known, while the engine runs and after it
    // stopped.
    Call enter();
    // A change of an adapter's callbacks, or its free: refused while the engine
    // runs on it.
    Call enterAdapterChange(void const* adapter);
    // korvi_engine_start on this adapter and its loop, unless it was refused
    // already (`before`); refused from a thread other than the engine's, like any
    // call. It takes the seat at once unless the engine runs on an adapter already
    // (the engine answers such a start itself), and is refused while a call is under
    // way on another thread, or a change of its adapter. A start that failed leaves
    // the adapter at its end.
    Call enterStart(Refusal before, void const* adapter, EventLoopDelegate const* loop);

    // On the engine's thread after each call that may have ended the engine's use
    // of the adapter's loop.
    void refresh();

    // Whether the engine runs on an adapter, on a thread other than the caller's.
    bool runsOnAnotherThread() const;
    // A call on what was posted to this loop, when it is the engine's, from
    // another thread than the engine's.
    Refusal offThreadFor(EventLoopDelegate const& loop) const;

private:
    void leave(Call const& call);
    // Under the mutex.
    void refreshLocked();
    bool callsElsewhereLocked() const;

    mutable std::mutex m_mutex;
    std::thread::id m_thread;
    void const* m_adapter = nullptr;
    EventLoopDelegate const* m_loop = nullptr;
    // The calls under way, by thread, and the adapters being changed.
    std::unordered_map<std::thread::id, int> m_calls;
    std::unordered_multiset<void const*> m_changing;
};

}  // namespace korvi::api
