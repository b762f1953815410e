#pragma once

#include <memory>
#include <string>

#include "model/core/value_class.h"

namespace korvi {

// The postal description of a position.
class KORVI_EXPORT LocationGeocoding {
    KORVI_VALUE_CLASS(LocationGeocoding)

    std::string const& country() const;
    std::string const& aal1() const;
    std::string const& aal2() const;
    std::string const& locality() const;
    std::string const& fullAddress() const;
};

}  // namespace korvi
