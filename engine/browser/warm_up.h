#pragma once

#include <string>

#include "browser/browser_listener_base.h"
#include "runtime/async/task.h"

namespace korvi::browser {

// The warm-up's listener: the page's first outcome completes pageSignal, 0 loaded or
// 3 failed.
class WarmUpListener final : public BrowserListenerBase {
public:
    WarmUpListener(EventLoopDelegate& owner, AsyncContext* parent);

    void on_page_loaded(pageloom::PageLoadMetrics metrics) override;
    void on_page_load_failed(pageloom::Error const* error) override;

    CrossThreadSignal<int> pageSignal;
};

// "https://<the web service's general host>/".
std::string const& warmUpPageUrl();

// Loads the warm-up page once at a small size, so that the first real page does not
// pay the program's cold start: 0 loaded, 1 cancelled, 2 no page event within 30 s,
// 3 failed (the page or the browser).
async::Task<int> warmUpBrowser(std::string programPath, AsyncContext* parent);

}  // namespace korvi::browser
