// The browser behind a pageloom::Browser handle: it speaks the DevTools protocol with
// the program over descriptors 3 and 4 (NUL-ended JSON texts) and turns what the
// program reports into listener calls. Loop thread only, except post and stop,
// which only go through the task queue.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "message_channel.h"
#include "page_load_tracker.h"
#include "pageloom/browser.h"
#include "task_queue.h"
#include "url_rule.h"

namespace pageloom::pimpl {

class Browser {
public:
    // How long the program may take to answer the close before the loop ends without it.
    static constexpr std::uint64_t kCloseAnswerMs = 3000;

    struct Page {
        std::string url;     // as the program gets it (empty when it does not qualify)
        std::string script;  // run in every new document before the page's own scripts
        // When set, the text served as the document at `url` (the base URL), so that
        // the page has that address and origin.
        std::optional<detail::DataDocument> document;
    };

    Browser(detail::ChildProcess process, BrowserListener& listener, std::shared_ptr<detail::TaskQueue> queue,
            ImageConfig image, Page page);
    // Waits for the program to end (terminating it each second, then killing it),
    // then drops whatever is still queued.
    ~Browser();
    Browser(Browser const&) = delete;
    Browser& operator=(Browser const&) = delete;

    // Sends the first command of the start; its replies are read only inside run.
    void start();
    void run();
    void stop();
    void post(detail::Task task, std::int64_t delayUs);
    void executeJavascript(std::string script, Function<char const*> done);
    std::uint64_t networkProgress() const { return m_networkProgress; }

private:
    using ReplyHandler = std::function<void(nlohmann::json const& reply)>;
    struct FrameRelease;
    static void releaseFrame(void* context);

    void send(std::string const& method, nlohmann::json params, bool onPage, ReplyHandler onReply);
    void runDueTasks();
    void pollOnce();
    void connectionLost();

    void handleMessage(std::string_view text);
    void handleEvent(std::string const& method, nlohmann::json const& params);
    void attach(nlohmann::json const& reply);
    void setUpPage(nlohmann::json const& reply);
    void finishStart(bool failed, LoadError failure = LoadError::PageFailed);
    void navigate();
    void report(detail::LoadReport const& report, LoadError failure = LoadError::PageFailed);
    void onScreencastFrame(nlohmann::json const& params);
    void servePausedRequest(nlohmann::json const& params);
    void acknowledgeFrame(std::int64_t frameNumber);

    detail::ChildProcess m_process;
    detail::MessageChannel m_channel;
    BrowserListener& m_listener;
    std::shared_ptr<detail::TaskQueue> m_queue;
    ImageConfig m_image;
    Page m_page;

    bool m_quit = false;
    bool m_closing = false;
    std::int64_t m_nextId = 1;
    std::map<std::int64_t, ReplyHandler> m_pending;

    std::string m_sessionId;  // the page's session, once attached
    bool m_started = false;
    std::vector<std::function<void()>> m_afterStart;  // scripts asked for before the page was ready
    detail::PageLoadTracker m_tracker;
    std::uint64_t m_networkProgress = 0;
};

}  // namespace pageloom::pimpl
