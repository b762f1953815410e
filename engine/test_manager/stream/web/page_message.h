#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/test/browse_stream_models.h"
#include "model/test/sample_models.h"
#include "test_manager/stream/readers/error.h"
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

// The message, or MalformedMessage with the reader's or parser's text.
Result<PageMessage> parsePageMessage(std::string_view text);

// An event's data record read from its JSON text, or MalformedMessage with the failure's text.
template <typename Record>
Result<Record> parseJsonAs(std::string_view text);

extern template Result<SetConfigEventData> parseJsonAs(std::string_view);
extern template Result<StreamInfoEventData> parseJsonAs(std::string_view);
extern template Result<ProgressEventData> parseJsonAs(std::string_view);
extern template Result<TimeBeforeNextResolutionEventData> parseJsonAs(std::string_view);
extern template Result<model::TestStreamSampleModel> parseJsonAs(std::string_view);
extern template Result<model::TestStreamModel> parseJsonAs(std::string_view);

}  // namespace korvi::stream
