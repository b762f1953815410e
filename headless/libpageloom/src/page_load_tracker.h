// Follows the main frame's navigations through the browser's network and lifecycle
// events and decides when a page has loaded (with its metrics) or failed. Only
// navigations that went through the network count: the initial blank page and a
// failed navigation's error page fire a load of their own that is not the page's.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "pageloom/types.h"

namespace pageloom::detail {

struct PageLoaded {
    PageLoadMetrics metrics;
};
struct PageFailed {};
// The load has been seen but first contentful paint not yet: call paintWaitEnded
// with this navigation after kPaintWaitMs if nothing was reported before.
struct AwaitPaint {
    std::string loaderId;
};
using LoadReport = std::variant<std::monostate, PageLoaded, PageFailed, AwaitPaint>;

// First contentful paint often follows the load event by a few milliseconds; a page
// that never paints content is reported this long after its load with paint 0.
inline constexpr std::int64_t kPaintWaitMs = 1000;

class PageLoadTracker {
public:
    void setMainFrame(std::string frameId) { m_mainFrame = std::move(frameId); }

    // Times are the browser's monotonic seconds.
    LoadReport requestWillBeSent(std::string const& requestId, std::string const& loaderId, std::string const& frameId,
                                 std::string const& type, double timestamp);
    LoadReport responseReceived(std::string const& requestId, std::string const& type, int status);
    LoadReport loadingFinished(std::string const& requestId, double encodedDataLength);
    LoadReport loadingFailed(std::string const& requestId, std::string const& type);
    LoadReport lifecycleEvent(std::string const& frameId, std::string const& loaderId, std::string const& name,
                              double timestamp);
    // The navigation command failed; `loaderId` when the browser named the navigation.
    LoadReport navigationFailed(std::optional<std::string> const& loaderId);
    // The page itself went away.
    LoadReport pageCrashed();
    LoadReport paintWaitEnded(std::string const& loaderId);

private:
    struct Navigation {
        std::string loaderId;
        double startTime = 0;
        double loadTime = 0;
        std::optional<double> paintTime;
        bool loaded = false;
        bool reported = false;
        std::uint64_t bytes = 0;
        std::int32_t status = 0;
    };

    LoadReport fail(std::string const& loaderId);
    LoadReport reportLoaded();

    std::string m_mainFrame;
    std::optional<Navigation> m_current;
    std::set<std::string> m_failed;  // navigations already reported failed, whose error page must not count
    bool m_unnamedFailureReported = false;
};

}  // namespace pageloom::detail
