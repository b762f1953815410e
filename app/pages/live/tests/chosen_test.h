// A browse or streaming test chosen in the window, as the side menu chooses one,
// for the tests that then run it with the real engine against the stand-in.
#pragma once

#include <string>
#include <vector>

#include "base/page_registry.h"
#include "controller/application_controller.h"
#include "pages/live/page_browse_test.h"
#include "pages/live/page_streaming_test.h"
#include "testbed/fixture/testbed_process.h"
#include "window/main_window.h"

// The controller readied for a test of `config` and `kind` chosen in the window.
inline void chooseTest(MainWindow& window, korvi::TestConfig const& config, ApplicationController::cliType kind) {
    ApplicationController* const controller = window.controller();
    controller->prepareTest(kind, config);
    controller->setAppAction(ApplicationController::Gui);
}

// A browse test of three of the stand-in's pages, of 4, 8 and 2 KiB, chosen; its
// page shown and returned.
inline PageBrowseTest* chooseStandInBrowseTest(MainWindow& window, korvi::testbed::TestbedProcess const& standIn) {
    korvi::TestConfig config;
    config.setType(korvi::TestType::browse);
    std::vector<std::string> urls;
    for (char const* query : {"size=4096", "size=8192", "size=2048"})
        urls.push_back(standIn.browsePage(query));
    config.browse().setUrls(urls);
    chooseTest(window, config, ApplicationController::Browse);
    window.showPage(MainWindow::BrowsePage);
    return PageRegistry::find<PageBrowseTest>(RegistryEntry::PageBrowseTest);
}

// A streaming test with the service's own clip chosen; its page shown and returned.
inline PageStreamingTest* chooseStreamingTest(MainWindow& window) {
    korvi::TestConfig config;
    config.setType(korvi::TestType::streaming);
    chooseTest(window, config, ApplicationController::Stream);
    window.showPage(MainWindow::StreamPage);
    return PageRegistry::find<PageStreamingTest>(RegistryEntry::PageStreamingTest);
}
