#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "model/test/browse_stream_models.h"
#include "model/test/sample_models.h"
#include "test_manager/stream/readers/page_event_data.h"

namespace korvi::stream {

// One message of the web stream page. Strings or structured values are both taken:
// an object in a text field arrives as its compact JSON text.
struct PageMessage {
    std::optional<std::int16_t> event;  // a public event code, compared as unsigned 16-bit
    std::optional<std::string> data;    // the event's JSON text
    std::optional<std::string> jsLog;
    std::string action = "sendEvent";
    std::optional<std::string> engineStorage;
};

// The message, or the reader's or parser's text.
std::expected<PageMessage, std::string> parsePageMessage(std::string_view text);

// An event's data record read from its JSON text, or the failure's text.
template <typename Record>
std::expected<Record, std::string> parseJsonAs(std::string_view text);

extern template std::expected<SetConfigEventData, std::string> parseJsonAs(std::string_view);
extern template std::expected<StreamInfoEventData, std::string> parseJsonAs(std::string_view);
extern template std::expected<ProgressEventData, std::string> parseJsonAs(std::string_view);
extern template std::expected<TimeBeforeNextResolutionEventData, std::string> parseJsonAs(std::string_view);
extern template std::expected<model::TestStreamSampleModel, std::string> parseJsonAs(std::string_view);
extern template std::expected<model::TestStreamModel, std::string> parseJsonAs(std::string_view);

}  // namespace korvi::stream
