#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/core/value_class.h"

namespace korvi {

// The record value of one ISP over an area.
class KORVI_EXPORT TestResultRecord {
    KORVI_VALUE_CLASS(TestResultRecord)

    std::uint64_t lastUpdate() const;
    std::string const& isp() const;
    double value() const;
};

}  // namespace korvi
