// The measurement server pools the stand-in offers: identifiers 1 to a count, some disabled.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvi::testbed {

enum class PoolState { Missing, Disabled, Available };

class PoolCatalogue {
public:
    static constexpr std::uint32_t kDefaultCount = 3;

    void set(std::uint32_t count, std::set<std::uint32_t> disabled);
    void reset();
    std::vector<std::uint32_t> ids() const;
    PoolState state(std::uint32_t id) const;
    // Where the hosters' pages and logos are served; kept across resets.
    void setHosterOrigin(std::string origin);
    std::string hosterOrigin() const;

private:
    mutable std::mutex m_mutex;
    std::uint32_t m_count = kDefaultCount;
    std::set<std::uint32_t> m_disabled;
    std::string m_hosterOrigin;
};

// A pool's record as the service sends it; every field derives from the identifier.
// The hoster's page and logo are on `hosterOrigin` ("https://127.0.0.1:<port>"),
// except pool 3's page, whose address is not a web address at all.
nlohmann::json poolRecord(std::uint32_t id, std::string const& hosterOrigin);

}  // namespace korvi::testbed
