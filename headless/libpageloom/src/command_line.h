// The browser program's command line.
#pragma once

#include <string>
#include <vector>

#include "pageloom/types.h"

namespace pageloom::detail {

// The fixed switches every browser gets, ended by a null entry.
extern char const* const kBrowserSwitchTable[23];

// Argument 0 is the program path; then the optional remote-debugging port, the fixed
// switches, the optional proxy, the renderer limit, log level and window size, and
// last the switches that keep the program off the network on its own and hand it
// its command channel on descriptors 3 and 4.
std::vector<std::string> buildCommandLine(std::string const& programPath, ImageConfig const& image,
                                          BrowserOptions const& options);

}  // namespace pageloom::detail
