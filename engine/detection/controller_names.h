#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>

#include "detection/controller_name.h"

namespace korvi::detection {

// What the lookup of each interface's controller name found, kept while the
// interface keeps its hardware address: the scan runs every second, and a
// lookup walks the system's device tree. A failed lookup is kept too: the
// kernel shows an interface's device as it registers it, so one that cannot be
// found (an interface of another network namespace, say) stays so.
class ControllerNames {
public:
    using Found = std::expected<std::string, ControllerError>;
    using Lookup = std::function<Found(std::string const& name)>;

    Found of(std::string const& name, std::array<std::uint8_t, 6> const& mac, Lookup const& lookup);

private:
    struct Known {
        std::array<std::uint8_t, 6> mac;
        Found found;
    };
    std::map<std::string, Known> known_;
};

}  // namespace korvi::detection
