#pragma once

#include <map>
#include <memory>
#include <string>

#include "model/core/value_class.h"

namespace korvi {

// Outcome of the last infrastructure check of the web service.
class KORVI_EXPORT InfoInfraCheck {
    KORVI_VALUE_CLASS(InfoInfraCheck)

    bool alive() const;
    std::map<std::string, std::string> const& messages() const;
};

}  // namespace korvi
