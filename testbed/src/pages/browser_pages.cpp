#include "pages/browser_pages.h"

#include <string>
#include <utility>

#include "router.h"

namespace korvi::testbed {

namespace {

// Line numbers in these pages are part of what tests check: keep them in place.
constexpr char const* kPlainPage = R"(<!DOCTYPE html>
<html><head><title>Plain</title></head>
<body><h1>Plain page</h1><p>Text that the browser paints.</p></body></html>
)";

constexpr char const* kConsolePage = R"(<!DOCTYPE html>
<html><body><p>Console page</p>
<script>
console.log("info line", 7);
console.warn("warning line");
console.error("error line");
console.debug("debug line");
</script></body></html>
)";

// The client's binding hands the text to its listener.
constexpr char const* kMessagePage = R"(<!DOCTYPE html>
<html><body><p>Message page</p>
<script>window.pageloomMessage("hello from the page");</script>
</body></html>
)";

Response htmlPage(std::string body) {
    Response response;
    response.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
    response.headers.emplace_back("Cache-Control", "no-store");
    response.body = std::move(body);
    return response;
}

}  // namespace

void registerBrowserPages(Router& router) {
    router.exact("/pages/plain", [](Request const&) { return htmlPage(kPlainPage); });
    router.exact("/pages/console", [](Request const&) { return htmlPage(kConsolePage); });
    router.exact("/pages/message", [](Request const&) { return htmlPage(kMessagePage); });
}

}  // namespace korvi::testbed
