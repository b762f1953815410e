#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser_listener_base.h"
#include "browser/console_log_collector.h"
#include "browser/injection/error.h"
#include "runtime/async/task.h"
#include "runtime/util/url.h"

namespace korvi::browser::injection {

using async::Task;

// One item of an injection list: a script run once, then one polled until it answers.
struct StreamInjection {
    std::string ScriptLoad;
    std::string ScriptWait;
    std::uint64_t WaitLoopMs = 0;  // each poll's time-out, and the pause between polls
    std::uint64_t MaxWaitMs = 0;   // the load script's time-out, and the polling's limit
};

// The text of the last item, or why there is none, with the page's console lines.
struct InjectionOutcome {
    Result<std::string> result;
    std::string consoleLog;
};

// One injection run, under the calling step. Engine thread only.
class InjectionContext final : public AsyncContext {
public:
    // The URL and the texts are borrowed and outlive the run.
    InjectionContext(AsyncContext* parent, std::string browserPath, util::Url const& pageUrl, std::string const& osName,
                     std::string const& osVersion);

    std::string const& browserPath() const { return m_browserPath; }
    util::Url const& pageUrl() const { return *m_pageUrl; }
    EventLoopDelegate& engineLoop() const { return *m_engineLoop; }
    std::string const& osName() const { return *m_osName; }
    std::string const& osVersion() const { return *m_osVersion; }

private:
    std::string m_browserPath;
    util::Url const* m_pageUrl;
    EventLoopDelegate* m_engineLoop;
    std::string const* m_osName;
    std::string const* m_osVersion;
};

// A page event reaches the engine through this listener: bit 32 set with the page's
// status for a load, clear with a failure code otherwise. A newer event, or the
// listener's end, cancels one the engine loop has not run yet.
class InjectionListener final : public BrowserListenerBase {
public:
    InjectionListener(EventLoopDelegate& engineLoop, AsyncContext* parent, ConsoleLogCollector& collector,
                      std::function<void(std::uint64_t)> pageEventCallback);
    ~InjectionListener() override;

    void on_page_loaded(pageloom::PageLoadMetrics metrics) override;
    void on_page_load_failed(pageloom::Error const* error) override;

private:
    void post(std::uint64_t event);

    std::function<void(std::uint64_t)> m_pageEventCallback;
    std::mutex m_mutex;
    std::shared_ptr<QueuedTask> m_lastEvent;
};

// How long the page may take to report its first event; a page that never reports one
// cannot hold the run.
inline constexpr std::chrono::milliseconds kFirstPageEventTimeout{30000};
// A page that reloads during every pass stops the run after this many passes.
inline constexpr int kMaxPasses = 5;

// The most an item's times may be, in milliseconds: its poll, and its whole wait.
inline constexpr std::uint64_t kMaxPollMs = 10000;
inline constexpr std::uint64_t kMaxScriptWaitMs = 120000;

// Loads the page in a browser of its own and runs the list in it, again from its
// first item whenever the page reloads; each item's times held to the ceilings above. The browser is stopped before the
// outcome is handed back, on every path.
Task<InjectionOutcome> runInjections(InjectionContext* context, std::vector<StreamInjection> injections,
                                     std::chrono::milliseconds firstPageEventTimeout = kFirstPageEventTimeout);

}  // namespace korvi::browser::injection
