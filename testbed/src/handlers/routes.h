// Every route the HTTP listeners serve; one small file per peer.
#pragma once

namespace korvi::testbed {

class Router;

void registerRoutes(Router& router);

void registerCheck(Router& router);
void registerBytes(Router& router);
void registerEcho(Router& router);
void registerStatus(Router& router);
void registerRedirects(Router& router);
void registerTiles(Router& router);
void registerPictures(Router& router);
// The pools' hosters: their logos and pages.
void registerHosters(Router& router);
// The location page's marker of the automatic location.
void registerLocationMarker(Router& router);

}  // namespace korvi::testbed
