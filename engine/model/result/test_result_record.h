#pragma once

#include "model/core/value_class.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvi {

// The record value of one ISP over an area.
class KORVI_EXPORT TestResultRecord {
    KORVI_VALUE_CLASS(TestResultRecord)

    std::uint64_t lastUpdate() const;
    std::string const& isp() const;
    double value() const;
};

}  // namespace korvi
