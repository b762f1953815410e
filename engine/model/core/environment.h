#pragma once

#include <memory>
#include <string>

#include "model/core/value_class.h"

namespace korvi {

// The conditions around one test: battery and host metadata.
class KORVI_EXPORT Environment {
    KORVI_VALUE_CLASS(Environment)

    double batteryLevel() const;
    bool batteryCharging() const;
    std::string const& metadata() const;
};

}  // namespace korvi
