// Plain records that cross the library boundary. Only integers, doubles, text
// pointers, these records and two-word closures pass between the library and its
// caller, so a caller built against another standard library can use it.
#pragma once

#include <cstdint>

namespace pageloom {

// Size in pixels of the browser's window, and so of every frame.
struct ImageConfig {
    std::uint32_t width;
    std::uint32_t height;
};

struct BrowserOptions {
    std::uint32_t log_level;   // value of the program's log-level switch
    char const* proxy_server;  // null: no proxy switch; empty: the bare switch
    // null or empty: none. Otherwise a page given as a base64 data URL is served as
    // the document at this address, which becomes its address and origin; any other
    // page keeps its own address.
    char const* base_url;
    char const* script;     // null: the empty text
    bool remote_debugging;  // only the lowest bit is read
};

// A closure of two machine words, called as fn(user_data, args...).
template <typename... Args>
struct Function {
    void (*fn)(void* user_data, Args... args);
    void* user_data;

    void operator()(Args... args) const { fn(user_data, args...); }
};

struct Error {
    std::int32_t code;
    void* reserved;  // always null; receivers read only `code`
};

// Values of Error::code from pageloom::create.
enum class CreateError : std::int32_t {
    ProgramMissing = 0,  // no file at the browser program path
    LaunchFailed = 1,    // the program process could not be started
};

// Values of Error::code from BrowserListener::on_page_load_failed.
enum class LoadError : std::int32_t {
    PageFailed = 0,   // the page could not be loaded
    ProgramGone = 1,  // the browser program died or closed its channel before the page's outcome
};

// One rendered frame: height rows of width * 4 bytes, blue, green, red, alpha.
struct BrowserFrame {
    std::uint8_t const* data;
    double timestamp_ms;  // capture time
};

struct PageLoadMetrics {
    std::uint64_t load_time_ms;
    std::uint64_t first_contentful_paint_ms;
    std::uint64_t bytes_loaded;
    std::int32_t extra;  // the main document's HTTP status
};

// Release function handed out with every frame; call it once with its context.
using FrameRelease = void (*)(void* release_context);

}  // namespace pageloom
