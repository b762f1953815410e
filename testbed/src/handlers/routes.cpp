#include "handlers/routes.h"

namespace korvi::testbed {

void registerRoutes(Router& router) {
    registerCheck(router);
    registerBytes(router);
    registerEcho(router);
    registerStatus(router);
    registerRedirects(router);
}

}  // namespace korvi::testbed
