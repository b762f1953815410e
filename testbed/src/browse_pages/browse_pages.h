// Web pages for the browse test and the script injection.
#pragma once

#include <string>
#include <vector>

namespace korvi::testbed {

class Router;
class StopSignal;

// "/browse/page" answers an HTML page shaped by its query:
//   size=<n>       the document is padded to at least n bytes
//   delay=<ms>     the answer waits this long (ended early by the stand-in's stop)
//   status=<code>  the answer's status (the page still renders)
//   console=<n>    the page logs n console lines "korvi console line <i>"
//   message=<text> the page hands <text> to the engine through its message binding
//   reload=1       the page reloads itself once, reloadDelay (default 100) ms after its first load
//   reload=always  the page reloads itself 200 ms after every load
//   result=<text>  window.korviResult holds <text> 300 ms after the load (null before)
void registerBrowsePages(Router& router, StopSignal const& stop);

// "/site/<name>": five pages with short addresses of their own, as a person's browse
// test names them, each shaped as above: "news", "shop", "video", "maps" and "mail".
inline constexpr char const* kSitePagePrefix = "/site/";
std::vector<std::string> sitePageNames();

}  // namespace korvi::testbed
