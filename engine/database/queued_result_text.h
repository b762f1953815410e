#pragma once

// A queued result is stored as the compact JSON text of its upload record.

#include <expected>
#include <string>
#include <string_view>

#include "web_service/messages/save_result_request.h"

namespace korvi::database {

// The request's compact JSON text, or the JSON library's message.
[[nodiscard]] std::expected<std::string, std::string>
saveResultRequestText(web_service::SaveResultRequest const& request);

// The request read back from its stored text, or the JSON library's message.
[[nodiscard]] std::expected<web_service::SaveResultRequest, std::string> parseSaveResultRequest(std::string_view text);

}  // namespace korvi::database
