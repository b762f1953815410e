// One function per web-service operation, each in its own file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "web_service/web_service.h"

namespace korvi::testbed {

inline constexpr unsigned kTokenLifetimeSeconds = 3600;
inline constexpr int kSavedResultScore = 87;

// The issued token is passed in; the rest comes from the call.
nlohmann::json authenticationAnswer(OperationCall const& call, std::string const& token);
nlohmann::json helloAnswer(OperationCall const& call);
nlohmann::json netInfoAnswer(OperationCall const& call);
// "ResultKey" is "key-<id>"; the share links are built from it.
nlohmann::json saveResultAcceptance(OperationCall const& call, std::uint64_t resultId);
nlohmann::json saveResultRefusal(std::string const& status, std::optional<std::string> const& message);

}  // namespace korvi::testbed
