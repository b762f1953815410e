// The account's history records that this device lacks, turned into results
// the history store keeps like its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/engine.h"

// One record of a synchronisation answer's "MissingResults" as a result; none
// for an empty record or one the engine cannot read back. Every part starts as
// the engine's default record, so a key the record lacks keeps its default.
std::optional<korvi::TestResult> resultFromHistoryRecord(nlohmann::json const& record);

// Every record of the answer's "MissingResults" that converts, in order; none
// when the text is no JSON object or has no such array.
std::vector<korvi::TestResult> resultsFromSyncAnswer(std::string const& answer);
