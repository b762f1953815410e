#pragma once

#include <string>
#include <string_view>

#include "web_service/messages/json_members.h"

namespace korvi::web_service::testing {

// The JSON library's message prefixes, so that tables show only the contract's texts.
inline std::string missingKey(std::string_view key) {
    return "[json.exception.out_of_range.403] key '" + std::string(key) + "' not found";
}
inline std::string typeMismatch(std::string_view expected, std::string_view actual) {
    return "[json.exception.type_error.302] type must be " + std::string(expected) + ", but is " + std::string(actual);
}
inline std::string cannotUseAt(std::string_view actual) {
    return "[json.exception.type_error.304] cannot use at() with " + std::string(actual);
}
// The name read is left out: the text is logged, and an answer's text may be a secret.
inline std::string noEnumFromName(std::string_view) {
    return "no enum from name";
}
inline constexpr char const* kNoVariant = "none of the variant types matching with json node";

// The failure text of reading text as R, or "" when it reads.
template <typename R>
std::string failureOf(std::string_view text) {
    auto const read = readMessage<R>(text);
    return read ? std::string() : read.error();
}

template <typename R>
R readOk(std::string_view text) {
    auto read = readMessage<R>(text);
    if (!read)
        throw std::runtime_error("unexpected read failure: " + read.error());
    return std::move(*read);
}

template <typename R>
std::string textOf(R const& record) {
    auto written = writeMessage(record);
    return written ? *written : "<write failed: " + written.error() + ">";
}

}  // namespace korvi::web_service::testing
