#pragma once

#include <optional>
#include <string>

namespace korvi::test_json {

// A fresh owning handle read from text, or nothing when fromJson refused it.
template <typename Handle>
std::optional<Handle> read(std::string const& text) {
    Handle handle;
    if (!handle.fromJson(text))
        return std::nullopt;
    return handle;
}

// One row of a field table: the member's JSON value and what the field then holds (nothing: a failure).
template <typename T>
struct FieldCase {
    std::string value;
    std::optional<T> expected;
};

}  // namespace korvi::test_json
