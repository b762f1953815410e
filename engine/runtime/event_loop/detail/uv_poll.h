#pragma once

#include <uv.h>

namespace korvi::event_loop {

// A libuv poll record owned by one watch handle: allocated by start, freed by
// libuv's close callback (or at once when it was never initialised). All calls
// on the thread of the loop it was started on.
class UvPoll {
public:
    using Callback = void (*)(void* owner, int status, int events);

    UvPoll(void* owner, Callback callback) : m_owner(owner), m_callback(callback) {}
    UvPoll(UvPoll const&) = delete;
    UvPoll& operator=(UvPoll const&) = delete;
    ~UvPoll() { close(); }

    // Initialises and starts the poll; a failure is printed and the poll stays silent.
    void start(uv_loop_t* loop, int descriptor, int events);
    // Polls again after pause; nothing once closed or refused.
    void resume(int events);
    void pause();
    // Stops and closes it; no callback follows. Idempotent.
    void close();

private:
    static void onPoll(uv_poll_t* poll, int status, int events);

    void* m_owner;
    Callback m_callback;
    uv_poll_t* m_poll = nullptr;
};

}  // namespace korvi::event_loop
