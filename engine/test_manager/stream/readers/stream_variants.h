#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "test_manager/stream/readers/error.h"
#include "test_manager/stream/readers/resolution_stream.h"
#include "web_service/messages/stream_list_messages.h"

// Conversions of the stream list answers into the resolution map.
namespace korvi::stream {

// Stores the variant under the resolution, replacing an entry already there;
// fails with the URL parse error (logged on "streaming") and stores nothing.
Result<void> addResolutionStream(web_service::StreamVariant const& variant, ResolutionStreams& streams,
                                 std::uint16_t resolution);

// One "AStream…p" field: absent or null adds nothing; a variant is added; a text
// is refused (logged), and the caller then drops the whole map.
Result<void> addStreamAlternative(std::optional<web_service::StreamVariantOrText> const& alternative,
                                  ResolutionStreams& streams, std::uint16_t resolution);

// One "Stream…p" field: a present variant is added; an absent one is no fault.
// Only an unparsable URL fails, as in addResolutionStream.
Result<void> addOptionalStream(std::optional<web_service::StreamVariant> const& variant, ResolutionStreams& streams,
                               std::uint16_t resolution);

}  // namespace korvi::stream
