// Pieces shared by the web-service answers.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "http_types.h"

namespace korvi::testbed {

// The service's "DateTime" text: UTC "%Y-%m-%d %H:%M:%S".
std::string serviceDateTime();
// "ISP": the caller's public address as the service sees it (here: its loopback address).
nlohmann::json geoIpNetwork(Request const& request);
// The location the service gives the caller's address.
nlohmann::json geoIpLocation();
// A request's text member; `fallback` when it is missing or not a text.
std::string textMember(nlohmann::json const& body, char const* key, std::string const& fallback = {});

}  // namespace korvi::testbed
