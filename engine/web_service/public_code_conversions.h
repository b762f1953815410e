#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/core/info_model.h"
#include "runtime/util/enum_names.h"
#include "web_service/messages/server_messages.h"

namespace korvi::web_service {

// The object interface's public codes against the web service's own enumerations;
// none where a public code has no counterpart (the requester decides what that means).
std::optional<util::UrlScheme> toInternalProtocol(std::uint32_t code);
std::optional<util::NetworkType> toInternalNetworkType(std::uint32_t code);
// As toInternalNetworkType, with "other" (2010) kept.
std::optional<util::NetworkType> toInternalNetworkTypeWithOther(std::uint32_t code);
std::optional<util::WebServiceTestType> toInternalTestType(std::uint32_t code);
std::optional<util::TestStatus> toInternalStatus(std::uint32_t code);
std::optional<util::LocationSource> toInternalLocationSource(std::uint32_t code);
std::optional<util::StreamProvider> toInternalStreamProvider(std::uint32_t code);
// "none" (4500) for anything but url and youtube.
std::uint32_t toPublicStreamProvider(util::StreamProvider provider);
// The empty text means "desktop"; otherwise the name must match byte for byte.
std::optional<util::PlatformType> platformOrDesktop(std::string_view platform);
// The engine's pool record from the service's; a "Type" outside the pool type table
// (never read from JSON) throws std::bad_optional_access.
model::InfoPoolModel toServerPoolEntry(ServerPool const& pool);

}  // namespace korvi::web_service
