// The multipart form body of a measurement upload: its framing and its check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvi::testbed {

// Every data field but the last of a part is this long: its "dbNNNN=" name, data and "&".
inline constexpr std::uint64_t kUploadFieldBytes = 262144;

// The text before the data fields: an empty "userfile" part, then the head of the "submit-name"
// part that holds the fields.
std::string uploadHead(std::string_view boundary);
// The text after the data fields.
std::string uploadTrailer(std::string_view boundary);

// The boundary parameter of a "multipart/form-data; boundary=..." content type.
std::optional<std::string> multipartBoundary(std::string_view contentType);

struct UploadCheck {
    std::uint64_t dataBytes = 0;       // the body less head and trailer (0 when shorter than both)
    std::uint64_t fields = 0;          // data fields found
    std::optional<std::string> error;  // the first fault found, none when the body is exact
};

// Checks a body byte for byte: head and trailer for the boundary of `contentType`, fields named
// db0000=, db0001=, ... of kUploadFieldBytes each (the last one shorter), each ending with "&",
// and every field's data a prefix of the longest, since all start at the same generated text.
UploadCheck checkUploadBody(std::string_view contentType, std::string_view body);

}  // namespace korvi::testbed
