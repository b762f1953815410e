// One function per web-service operation, each in its own file.
#pragma once

#include "web_service/web_service.h"

namespace korvi::testbed {

inline constexpr unsigned kTokenLifetimeSeconds = 3600;

// The issued token is passed in; the rest comes from the call.
nlohmann::json authenticationAnswer(OperationCall const& call, std::string const& token);
nlohmann::json helloAnswer(OperationCall const& call);
nlohmann::json netInfoAnswer(OperationCall const& call);

}  // namespace korvi::testbed
