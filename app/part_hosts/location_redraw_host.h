// What the location page and the bottom bar's language change ask of the
// controller: the current address drawn again. The controller implements it.
#pragma once

class LocationRedrawHost {
public:
    virtual ~LocationRedrawHost() = default;
    // `isAutoInPageCoosChoice`: the location page shows the automatic location.
    virtual void drawReverseGeocode(bool isAutoInPageCoosChoice) = 0;
};
