// "/ArcGIS/rest/services/World_Topo_Map/MapServer/tile/<z>/<y>/<x>": the map tile
// service, a PNG per tile drawn on the fly, gzip-compressed when the client accepts it.
#include <string>
#include <string_view>

#include "handlers/number.h"
#include "handlers/routes.h"
#include "router.h"
#include "tiles/tile_picture.h"

namespace korvi::testbed {
namespace {

constexpr std::string_view kTilePrefix = "/ArcGIS/rest/services/World_Topo_Map/MapServer/tile/";
constexpr std::uint64_t kMaxZoom = 22;

// The next "/"-separated number of `rest`, consuming it.
std::optional<std::uint64_t> takeNumber(std::string_view& rest) {
    auto const slash = rest.find('/');
    auto const number = parseNumber(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    return number;
}

bool acceptsGzip(Request const& request) {
    auto const accepted = request.header("Accept-Encoding");
    return accepted && accepted->find("gzip") != std::string::npos;
}

}  // namespace

void registerTiles(Router& router) {
    router.prefix(std::string(kTilePrefix), [](Request const& request) {
        std::string_view rest = std::string_view(request.path).substr(kTilePrefix.size());
        auto const zoom = takeNumber(rest);
        auto const y = takeNumber(rest);
        auto const x = takeNumber(rest);
        if (!zoom || !y || !x || !rest.empty() || *zoom > kMaxZoom) {
            return plainResponse(400, "tile path must be <zoom 0..22>/<y>/<x>");
        }
        if (*x >= (std::uint64_t{1} << *zoom) || *y >= (std::uint64_t{1} << *zoom)) {
            return plainResponse(404, "no such tile");
        }
        Response response;
        response.headers.emplace_back("Content-Type", "image/png");
        // Tiles never change: a client may keep them a day without asking again.
        response.headers.emplace_back("Cache-Control", "max-age=86400");
        std::string body = drawTilePng(static_cast<std::uint32_t>(*zoom), static_cast<std::uint32_t>(*x),
                                       static_cast<std::uint32_t>(*y));
        if (acceptsGzip(request)) {
            response.headers.emplace_back("Content-Encoding", "gzip");
            body = gzipCompress(body);
        }
        response.body = std::move(body);
        return response;
    });
}

}  // namespace korvi::testbed
