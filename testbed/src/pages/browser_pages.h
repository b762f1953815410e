// Small web pages for the headless browser's tests: "/pages/<name>".
#pragma once

namespace korvi::testbed {

class Router;

void registerBrowserPages(Router& router);

}  // namespace korvi::testbed
