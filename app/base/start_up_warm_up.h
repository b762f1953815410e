#pragma once

#include <thread>

// What the start reads from disk before the window can show, readied on another
// core while the main thread builds the application object: the Qt plugins a
// start loads (the display's first), whose loading then finds them in memory,
// and fontconfig's configuration and font caches, which it reads once per
// process and shares between threads. `wait` returns once all is done; the
// program asks for its fonts after it.
class StartUpWarmUp {
public:
    StartUpWarmUp();
    ~StartUpWarmUp();
    StartUpWarmUp(StartUpWarmUp const&) = delete;
    StartUpWarmUp& operator=(StartUpWarmUp const&) = delete;

    void wait();

private:
    std::thread m_thread;
};
