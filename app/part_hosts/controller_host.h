// What the bars, the overlay and the page modules ask of the main window: the
// controller it made. The main window implements it.
#pragma once

class ApplicationController;

class ControllerHost {
public:
    virtual ~ControllerHost() = default;
    // Null before the window made one.
    virtual ApplicationController* controller() const = 0;
};
