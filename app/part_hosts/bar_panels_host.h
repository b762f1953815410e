// What the bars, their panels and the location pages ask of the main window:
// the side menu, the bottom bar's two panels, the location choice, the front
// zone's place and the cancel of a running test. The main window implements it.
#pragma once

class BarPanelsHost {
public:
    virtual ~BarPanelsHost() = default;
    virtual void openRootMenu(bool open) = 0;
    virtual void swapHardwareInfo(bool open, bool wasShown) = 0;
    virtual void swapCoosTooltip(bool open, bool wasShown) = 0;
    virtual void openCoosChoice(bool open) = 0;
    // Raises ZONE_FrontOfAll (true) or ZONE_RootMenuBottom (false).
    virtual void raiseFrontZone(bool front) = 0;
    // The top bar's cancel button: the running test stops.
    virtual void cancelRunningTest() = 0;
};
