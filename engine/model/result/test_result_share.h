#pragma once

#include <memory>
#include <string>

#include "model/core/value_class.h"

namespace korvi {

// The share links the web service gives a saved result.
class KORVI_EXPORT TestResultShare {
    KORVI_VALUE_CLASS(TestResultShare)

    std::string const& resultUrl() const;
    std::string const& pictureUrl() const;
    std::string const& facebookUrl() const;
    std::string const& twitterUrl() const;
};

}  // namespace korvi
