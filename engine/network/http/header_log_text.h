#pragma once

#include <fmt/format.h>

#include "network/http/http_request.h"

namespace korvi::network::http {

// A request header map as a log argument: every entry as "name: value, " in map
// order, an empty map as nothing. Holds a reference: use it within the log call.
struct HeaderLogText {
    HttpRequestHeaderMap const& headers;
};

}  // namespace korvi::network::http

// Accepts any format a string accepts and ignores it, so a padded
// placeholder still shows every header.
template <>
struct fmt::formatter<korvi::network::http::HeaderLogText> : fmt::formatter<fmt::string_view> {
    fmt::format_context::iterator format(korvi::network::http::HeaderLogText const& text,
                                         fmt::format_context& context) const;
};
