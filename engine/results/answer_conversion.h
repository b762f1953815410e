#pragma once

// What an accepted "saveResult" answer adds to the engine's last result.

#include <cstdint>
#include <string>
#include <vector>

#include "model/result/test_result_model.h"
#include "web_service/messages/save_result_response.h"

namespace korvi::results {

// "%Y-%m-%dT %H:%M:%S" read as UTC, in seconds since the Unix epoch. A text that does not match is not refused: what
// was read before the mismatch counts, the rest stays zero.
std::int64_t parseResultTimestamp(std::string const& text);

model::TestResultStatModel toResultStat(web_service::IspStats const& stats);
std::vector<model::TestResultStatModel> toResultStats(std::vector<web_service::IspStats> const& stats);
model::TestResultRecordModel toResultRecord(web_service::IspRecord const& record);

// Every member the answer carries replaces the result's; an absent one leaves it.
// The share links come only as a set of four.
void applyAcceptedAnswer(model::TestResultModel& result, web_service::SaveResultResponse const& answer);

}  // namespace korvi::results
