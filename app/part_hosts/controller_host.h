// What the bars, the overlay and the page modules ask of the main window: the
// controller it made, in the roles they ask of it. The main window implements it.
#pragma once

class ControllerRoles;

class ControllerHost {
public:
    virtual ~ControllerHost() = default;
    // Null before the window made one.
    virtual ControllerRoles* controllerRoles() const = 0;
};
