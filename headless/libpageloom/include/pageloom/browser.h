// One outside headless browser program showing one page, driven from the thread
// that created it (the loop thread).
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "pageloom/browser_listener.h"
#include "pageloom/export.h"
#include "pageloom/types.h"

namespace pageloom {

namespace pimpl {
class Browser;
}  // namespace pimpl

// Move-only handle. Destroy it (and move-assign into it) on the loop thread after
// run has returned: destruction waits for the program to exit, sending it the
// terminate signal each second, and kills it when three did not end it.
class PAGELOOM_EXPORT Browser {
public:
    explicit Browser(pimpl::Browser* impl);
    Browser(Browser&& other) noexcept;
    Browser& operator=(Browser&& other) noexcept;
    ~Browser();
    Browser(Browser const&) = delete;
    Browser& operator=(Browser const&) = delete;

    // Loop thread only: runs the browser's loop until the program has answered
    // stop, or has gone away.
    void run();
    // Any thread: asks the program to close. A program that does not answer within
    // three seconds ends run all the same.
    void stop();
    // Any thread: runs the task on the loop thread.
    void post_task(Function<> task);
    void post_task(Function<> task, std::uint64_t delay_ms);
    // Loop thread only: runs the script in the page and hands its result text to
    // `done` (the empty text when the script failed).
    void execute_javascript(char const* script, Function<char const*> done);
    // Loop thread only: how many network events (a request sent, a response, data
    // received, a request ended or failed) the page has had, so that the caller can
    // tell a page still receiving bytes from one whose network fell silent.
    std::uint64_t network_progress() const;

private:
    pimpl::Browser* m_impl;
};

// Either a browser or an error, followed by one flag byte. The receiver takes the
// browser out by moving it.
struct CreateResult {
    union {
        Browser browser;
        Error error;
    };
    std::uint8_t is_error;  // 1: `error` is held; 0: `browser` is held

    explicit CreateResult(Browser&& value) : browser(std::move(value)), is_error(0) {}
    explicit CreateResult(Error value) : error(value), is_error(1) {}
    CreateResult(CreateResult&& other) noexcept : is_error(other.is_error) {
        if (is_error) {
            ::new (&error) Error(other.error);
        } else {
            ::new (&browser) Browser(std::move(other.browser));
        }
    }
    CreateResult(CreateResult const&) = delete;
    CreateResult& operator=(CreateResult const&) = delete;
    CreateResult& operator=(CreateResult&&) = delete;
    ~CreateResult() {
        if (!is_error) {
            browser.~Browser();
        }
    }
};

// Starts the program at `program_path` for the page at `url` and returns at once;
// the calling thread becomes the browser's loop thread and must call run.
// Errors: CreateError::ProgramMissing, CreateError::LaunchFailed.
PAGELOOM_EXPORT CreateResult create(char const* program_path, char const* url, ImageConfig const& image_config,
                                    BrowserListener& listener, BrowserOptions const& options);

}  // namespace pageloom
