#pragma once

// A queued result's row: the compact text of its upload record, which engines
// of every version read, with the engine's own record of the result beside the
// upload's members under "queuedResult". The upload's reader passes over that
// member, so the service never receives it, and a row written without it still
// reads.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "model/result/test_result_model.h"
#include "web_service/messages/save_result_request.h"

namespace korvi::results {

struct QueuedResultRow {
    web_service::SaveResultRequest request;
    // Absent from a row whose member is missing or no longer reads as a result.
    std::optional<model::TestResultModel> result;
};

// The row's text, or the JSON library's message.
[[nodiscard]] std::expected<std::string, std::string>
queuedResultRowText(web_service::SaveResultRequest const& request, std::optional<model::TestResultModel> const& result);

// The row read back, or the JSON library's message when the upload record does not read.
[[nodiscard]] std::expected<QueuedResultRow, std::string> parseQueuedResultRow(std::string_view text);

}  // namespace korvi::results
