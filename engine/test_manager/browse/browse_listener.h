#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "browser/frame_sink_listener.h"
#include "test_manager/browse/network_silence_watch.h"

namespace korvi::browse {

using browser::AsyncContext;
using browser::ResumeReason;

// What a page run learns of its page: the metrics, or a reason code (1 cancelled,
// 2 timed out, 3 the load failed, 4 the browser program went away before the page's
// outcome, which leaves the page unmeasured, 5 the page's network fell silent).
struct PageLoadOutcome {
    std::variant<pageloom::PageLoadMetrics, int> value;
};

// The browse test's lines of the browser program, trimmed; console lines are dropped.
class BrowseLogSink final : public browser::BrowserLogSink {
public:
    void onBrowserLog(char const* line) override;
};

// The listener of one browse page: its frames go to the view, the first one and the
// page's outcome to the engine thread. The metrics follow the load by a second, on the
// browser's own loop. While the page loads, the listener looks at its network on that
// loop and ends the page as silent once nothing moved there for the silence bound.
class BrowseListener final : public browser::FrameSinkListener {
public:
    static constexpr std::uint64_t kMetricsDelayMs = 1000;
    static constexpr std::uint64_t kNetworkLookMs = 250;

    BrowseListener(EventLoopDelegate& owner, AsyncContext* parent, browser::ViewContainerAdapter& container,
                   browser::FrameConverter const& converter);

    void on_frame(pageloom::BrowserFrame const* frame, pageloom::FrameRelease release, void* release_context) override;
    void on_started() override;
    void on_page_loaded(pageloom::PageLoadMetrics metrics) override;
    void on_page_load_failed(pageloom::Error const* error) override;

    browser::CrossThreadSignal<int> frameSignal;
    browser::CrossThreadSignal<PageLoadOutcome> loadSignal;

private:
    static void deliverMetrics(void* listener);
    static void lookAtNetwork(void* listener);

    BrowseLogSink m_sink;
    // Browser's thread only. Held here rather than by the delayed task, so that metrics
    // whose task never runs (the browser stopped first) go with the listener.
    std::optional<pageloom::PageLoadMetrics> m_pendingMetrics;
    // Browser's thread only, from the start on.
    std::optional<NetworkSilenceWatch> m_silence;
};

}  // namespace korvi::browse
