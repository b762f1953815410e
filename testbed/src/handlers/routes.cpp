#include "handlers/routes.h"

#include "pages/browser_pages.h"
#include "pages/consent_pages.h"

namespace korvi::testbed {

void registerRoutes(Router& router) {
    registerCheck(router);
    registerBytes(router);
    registerEcho(router);
    registerStatus(router);
    registerRedirects(router);
    registerTiles(router);
    registerPictures(router);
    // The pools' hosters.
    registerHosters(router);
    // The location page's marker of the automatic location.
    registerLocationMarker(router);
    registerBrowserPages(router);
    registerConsentPages(router);
}

}  // namespace korvi::testbed
