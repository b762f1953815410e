// One function per web-service operation, each in its own file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "web_service/account_records.h"
#include "web_service/web_service.h"

namespace korvi::testbed {

class PoolCatalogue;

inline constexpr int kSavedResultScore = 87;

// The issued token is passed in; the rest comes from the call.
nlohmann::json authenticationAnswer(OperationCall const& call, std::string const& token);
nlohmann::json helloAnswer(OperationCall const& call);
nlohmann::json netInfoAnswer(OperationCall const& call);
// By the pool asked for: POOL_NOT_FOUND, DISABLED, or the pool, the measurement servers
// of the scheme the call came in on (at the address it reached), and the phase settings.
nlohmann::json getServersAnswer(OperationCall const& call, PoolCatalogue const& pools, SpeedServerPorts const& ports);
// "PoolListIds" for an identifier request, else "PoolList" with the known pools asked for.
nlohmann::json getPoolListAnswer(OperationCall const& call, PoolCatalogue const& pools);
// "ResultKey" is "key-<id>"; the share links are built from it.
nlohmann::json saveResultAcceptance(OperationCall const& call, std::uint64_t resultId);
nlohmann::json saveResultRefusal(std::string const& status, std::optional<std::string> const& message);

// The desktop program's account operations.
nlohmann::json synchronizeHistoryAnswer(OperationCall const& call);
nlohmann::json reverseGeocodeAnswer(OperationCall const& call);
nlohmann::json openTicketAnswer(OperationCall const& call, std::uint64_t ticketId);
nlohmann::json registerAnswer(OperationCall const& call);
nlohmann::json getAppConfigAnswer(OperationCall const& call, UpdateSource const& update);

}  // namespace korvi::testbed
