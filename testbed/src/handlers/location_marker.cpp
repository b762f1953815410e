// "/img/autoLocation.png": the marker of the automatically found location on the
// location page's map, a 25 x 35 blue pin whose tip is the bottom centre.
#include <string>

#include "handlers/routes.h"
#include "png_image.h"
#include "router.h"

namespace korvi::testbed {

namespace {

constexpr int kWidth = 25;
constexpr int kHeight = 35;

std::string drawMarker() {
    RgbaImage image(kWidth, kHeight);
    double const cx = kWidth / 2.0;
    double const cy = 12.5;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double const dx = x + 0.5 - cx;
            double const dy = y + 0.5 - cy;
            bool const head = dx * dx + dy * dy <= 12.0 * 12.0;
            bool const inner = dx * dx + dy * dy <= 5.0 * 5.0;
            // Below the head the pin narrows to its tip.
            bool const point = y >= cy && std::abs(dx) <= 11.0 * (kHeight - 0.5 - y) / (kHeight - cy);
            std::uint32_t colour = 0xFFFFFF00u;
            if (inner)
                colour = 0xFFFFFFFFu;
            else if (head || point)
                colour = 0x0C66ACFFu;
            image.set(x, y, colour);
        }
    }
    return encodePng(image);
}

}  // namespace

void registerLocationMarker(Router& router) {
    router.exact("/img/autoLocation.png", [](Request const&) {
        Response response;
        response.headers.emplace_back("Content-Type", "image/png");
        response.body = drawMarker();
        return response;
    });
}

}  // namespace korvi::testbed
