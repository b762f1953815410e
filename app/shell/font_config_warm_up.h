#pragma once

#include <thread>

// Fontconfig reads its configuration files and font caches once per process,
// milliseconds that the window's first font waits for. Started before the
// application object exists, that reading runs on another core while Qt
// connects to the display; `wait` returns once it is done, before the program
// asks for its fonts. Fontconfig shares its configuration between threads.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(FontConfigWarmUp const&) = delete;
    FontConfigWarmUp& operator=(FontConfigWarmUp const&) = delete;

    void wait();

private:
    std::thread m_thread;
};
