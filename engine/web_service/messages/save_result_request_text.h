#pragma once

// A result that waits in the engine database's queue is kept as the compact JSON
// text of its upload record.

#include <expected>
#include <string>
#include <string_view>

#include "web_service/messages/save_result_request.h"

namespace korvi::web_service {

// The request's compact JSON text, or the JSON library's message.
[[nodiscard]] std::expected<std::string, std::string> saveResultRequestText(SaveResultRequest const& request);

// The request read back from its stored text. A failure says what went wrong and,
// for text that is no JSON, where; it never quotes the text, which holds the
// user's data.
[[nodiscard]] std::expected<SaveResultRequest, std::string> parseSaveResultRequest(std::string_view text);

}  // namespace korvi::web_service
