// Starts the prepared test configurations from a test page's start button.
#include "controller/application_controller.h"

void ApplicationController::launchTests() {
    if (testRunning || testConfigs.empty() || !engine)
        return;
    engine->startTests(testConfigs, "", false);
}
