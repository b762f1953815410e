// The location choice page, while open, as the controller shows it the address
// of the location it offers. The page answers it through the page registry
// (entry PageCoosChoice).
#pragma once

class QString;

class LocationPageHost {
public:
    virtual ~LocationPageHost() = default;
    virtual void setAddress(QString const& address) = 0;
};
