// "getPoolList": every pool's identifier, or the records of the pools asked for.
#include "web_service/operations.h"
#include "web_service/pool_catalogue.h"

namespace korvi::testbed {

nlohmann::json getPoolListAnswer(OperationCall const& call, PoolCatalogue const& pools) {
    if (call.body.value("idsOnly", false)) {
        return {{"PoolListIds", pools.ids()}};
    }
    nlohmann::json list = nlohmann::json::array();
    auto const asked = call.body.find("poolIds");
    if (asked == call.body.end() || !asked->is_array()) {
        for (std::uint32_t id : pools.ids()) {
            list.push_back(poolRecord(id, pools.hosterOrigin()));
        }
        return {{"PoolList", list}};
    }
    // Unknown identifiers are left out, as the service does.
    for (auto const& id : *asked) {
        if (id.is_number_unsigned() && pools.state(id.get<std::uint32_t>()) != PoolState::Missing) {
            list.push_back(poolRecord(id.get<std::uint32_t>(), pools.hosterOrigin()));
        }
    }
    return {{"PoolList", list}};
}

}  // namespace korvi::testbed
