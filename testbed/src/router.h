// Maps a request path to the handler that answers it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "http_types.h"

namespace korvi::testbed {

using Handler = std::function<Response(Request const&)>;

class Router {
public:
    void exact(std::string path, Handler handler);
    // Paths that start with `prefix` (the longest matching prefix wins over shorter ones).
    void prefix(std::string prefix, Handler handler);

    // The handler's answer, or 404.
    Response handle(Request const& request) const;

private:
    struct Route {
        std::string path;
        bool isPrefix;
        Handler handler;
    };
    std::vector<Route> m_routes;
};

}  // namespace korvi::testbed
