#pragma once

// The message-specific half of the member rules: required and optional members,
// enumerations by name, nested records, lists, two-alternative values and the
// whole-message reader. The lenient scalar, text, list and map rules are the
// engine-wide ones of runtime/json.

#include <cstdint>
#include <exception>
#include <expected>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/json/error_text.h"
#include "runtime/json/lenient.h"
#include "runtime/json/value.h"
#include "runtime/json/writer.h"
#include "runtime/util/enum_names.h"

namespace korvi::web_service {

using Json = nlohmann::json;
using TextMap = std::map<std::string, std::string>;

// --- writing ---------------------------------------------------------------

using json::setJsonMember;

// An enumeration travels as its name; a value past its table throws
// "no name from enum: {}" before anything is stored.
template <typename E>
requires std::is_enum_v<E>
void setJsonMember(Json& object, std::string_view key, E const& value) {
    Json name;
    util::enumToName(name, value);
    object[std::string(key)] = std::move(name);
}

template <typename E>
requires std::is_enum_v<E>
void setJsonMember(Json& object, std::string_view key, std::optional<E> const& value) {
    if (value)
        setJsonMember(object, key, *value);
}

template <typename E>
requires std::is_enum_v<E>
void setJsonMember(Json& object, std::string_view key, std::vector<E> const& values) {
    Json names = Json::array();
    for (E const& value : values) {
        Json name;
        util::enumToName(name, value);
        names.push_back(std::move(name));
    }
    object[std::string(key)] = std::move(names);
}

// --- reading ---------------------------------------------------------------

// Value-kind readers: each gives the member's default for the empty value.
inline void readOrDefault(Json const& value, std::string& member) {
    json::readJsonString(value, member);
}
inline void readOrDefault(Json const& value, bool& member) {
    json::readLenientBoolean(value, member);
}
inline void readOrDefault(Json const& value, TextMap& member) {
    json::readStringMap(value, member);
}

template <json::LenientNumber T>
void readOrDefault(Json const& value, T& member) {
    json::readLenientNumber(value, member);
}

// An enumeration by name: the empty value gives value 0; otherwise a string
// from the table, else "no enum from name: {}".
template <typename E>
requires std::is_enum_v<E>
void readOrDefault(Json const& value, E& member) {
    if (json::isEmptyValue(value)) {
        member = E{};
        return;
    }
    util::enumFromName(value, member);
}

// A nested record: the empty value resets it, anything else goes to its reader.
template <typename R>
requires std::is_class_v<R>
void readOrDefault(Json const& value, R& member) {
    if (json::isEmptyValue(value)) {
        member = R{};
        return;
    }
    from_json(value, member);
}

// Lists: elements get neither the empty-value rule nor the lenient text rules.
inline void readOrDefault(Json const& value, std::vector<std::string>& member) {
    json::readStringList(value, member);
}

template <json::LenientInteger T>
void readOrDefault(Json const& value, std::vector<T>& member) {
    json::readNumberList(value, member);
}

// A list of names or of records; a record element that is no object fails at its
// first required member.
template <typename T>
requires std::is_enum_v<T> || std::is_class_v<T>
void readOrDefault(Json const& value, std::vector<T>& member) {
    json::readList(value, member, [](Json const& element) {
        T read{};
        if constexpr (std::is_enum_v<T>)
            util::enumFromName(element, read);
        else
            from_json(element, read);
        return read;
    });
}

namespace detail {

template <typename T>
bool acceptsKind(Json const& value) {
    if constexpr (std::is_same_v<T, std::string>)
        return value.is_string();
    else if constexpr (std::is_integral_v<T>)
        return value.is_number_integer();
    else
        return value.is_object();
}

template <typename T>
void readAlternative(Json const& value, T& alternative) {
    if constexpr (std::is_same_v<T, std::string>) {
        alternative = value.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        // Keeps the low bits of a wider integer: 4294967297 gives 1.
        auto const bits = value.is_number_unsigned() ? value.get<std::uint64_t>()
                                                     : static_cast<std::uint64_t>(value.get<std::int64_t>());
        alternative = static_cast<T>(bits);
    } else {
        from_json(value, alternative);
    }
}

}  // namespace detail

// A two-alternative value: the empty value gives the first alternative at its
// default, otherwise the first alternative that accepts the value's kind.
template <typename A, typename B>
void readOrDefault(Json const& value, std::variant<A, B>& member) {
    if (json::isEmptyValue(value)) {
        member.template emplace<0>();
    } else if (detail::acceptsKind<A>(value)) {
        detail::readAlternative(value, member.template emplace<0>());
    } else if (detail::acceptsKind<B>(value)) {
        detail::readAlternative(value, member.template emplace<1>());
    } else {
        throw std::runtime_error("none of the variant types matching with json node");
    }
}

// A required member: "key '…' not found" when absent, "cannot use at() with …"
// when the enclosing value is not an object.
template <typename T>
void readRequired(Json const& object, char const* key, T& member) {
    readOrDefault(object.at(key), member);
}

template <typename T>
void readOptionalJsonMember(Json const& object, std::string_view key, std::optional<T>& member) {
    json::readOptionalMember(object, key, member, [](Json const& value, T& out) { readOrDefault(value, out); });
}

// Parses one strict JSON document and reads record R from it; any standard
// exception becomes the failure text (never quoting the document), and no partly
// read record survives.
template <typename R>
[[nodiscard]] std::expected<R, std::string> readMessage(std::string_view text) {
    try {
        Json const document = json::parseStrict(text);
        R record{};
        from_json(document, record);
        return record;
    } catch (std::exception const& error) {
        return std::unexpected(json::errorText(error));
    }
}

// Writes a record and forms its compact text; any standard exception becomes
// the failure text.
template <typename R>
[[nodiscard]] std::expected<std::string, std::string> writeMessage(R const& record) {
    try {
        Json written;
        to_json(written, record);
        return json::compactText(written);
    } catch (std::exception const& error) {
        return std::unexpected(json::errorText(error));
    }
}

}  // namespace korvi::web_service
