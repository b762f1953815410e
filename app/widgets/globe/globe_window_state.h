// What the globe asks of the main window: whether an overlay that covers it is open.
#pragma once

class GlobeWindowState {
public:
    virtual ~GlobeWindowState() = default;
    virtual bool isRootMenuOpen() const = 0;
    virtual bool isLocationChoiceOpen() const = 0;
};
