#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "runtime/json/error_text.h"
#include "runtime/json/lenient.h"
#include "runtime/json/writer.h"

// The JSON form and the writable rule that every model record follows. A record
// is a plain struct whose last member is `bool writable` and which lists its
// fields, in declaration order, in a static `fields(self, visit)` that calls
// visit(key, field) for each; everything below is derived from that one list.
// Records live in this namespace so that the JSON library finds their hooks.
namespace korvi::model {

using Json = korvi::json::Value;

template <typename M>
concept Record = std::is_class_v<M> && requires(M& record) {
    { record.writable } -> std::convertible_to<bool>;
    M::fields(record, [](std::string_view, auto&) {});
};

template <typename T>
concept Enumeration = std::is_enum_v<T>;

// Sets writable on the record and on every part, present optional part and list element inside it.
template <Record M>
void setWritable(M& record, bool writable);

template <Record M>
void to_json(Json& object, M const& record);

template <Record M>
void from_json(Json const& object, M& record);

namespace detail {

template <typename T>
void setWritableIn(T&, bool) {}

template <Record M>
void setWritableIn(M& record, bool writable) {
    setWritable(record, writable);
}

template <Record M>
void setWritableIn(std::optional<M>& part, bool writable) {
    if (part)
        setWritable(*part, writable);
}

template <Record M>
void setWritableIn(std::vector<M>& parts, bool writable) {
    for (auto& part : parts)
        setWritable(part, writable);
}

// Member writers: the shared ones, enumeration codes as signed numbers, and parts
// written by their own member writer (optional parts only when present).
template <typename T>
void writeValue(Json& object, std::string_view key, T const& value) {
    korvi::json::setJsonMember(object, key, value);
}

template <Enumeration E>
void writeValue(Json& object, std::string_view key, E const& value) {
    object[std::string(key)] = static_cast<std::int64_t>(value);
}

template <Enumeration E>
void writeValue(Json& object, std::string_view key, std::vector<E> const& values) {
    Json array = Json::array();
    for (auto value : values)
        array.push_back(static_cast<std::int64_t>(value));
    object[std::string(key)] = std::move(array);
}

template <Record M>
void writeValue(Json& object, std::string_view key, M const& part) {
    Json written;
    to_json(written, part);
    object[std::string(key)] = std::move(written);
}

template <Record M>
void writeValue(Json& object, std::string_view key, std::optional<M> const& part) {
    if (part)
        writeValue(object, key, *part);
}

template <Record M>
void writeValue(Json& object, std::string_view key, std::vector<M> const& parts) {
    Json array = Json::array();
    for (auto const& part : parts) {
        Json written;
        to_json(written, part);
        array.push_back(std::move(written));
    }
    object[std::string(key)] = std::move(array);
}

// Member readers, one per field kind; value is the member's JSON value.
inline void readValue(Json const& value, std::string& field) {
    korvi::json::readJsonString(value, field);
}
inline void readValue(Json const& value, bool& field) {
    korvi::json::readLenientBoolean(value, field);
}

template <korvi::json::LenientNumber T>
void readValue(Json const& value, T& field) {
    korvi::json::readLenientNumber(value, field);
}

template <Enumeration E>
void readValue(Json const& value, E& field) {
    korvi::json::readEnumCode(value, field);
}

inline void readValue(Json const& value, std::vector<std::string>& field) {
    korvi::json::readStringList(value, field);
}
inline void readValue(Json const& value, std::map<std::string, std::string>& field) {
    korvi::json::readStringMap(value, field);
}

template <korvi::json::LenientInteger T>
void readValue(Json const& value, std::vector<T>& field) {
    korvi::json::readNumberList(value, field);
}

template <Enumeration E>
void readValue(Json const& value, std::vector<E>& field) {
    korvi::json::readList(value, field, [](Json const& element) {
        if (!element.is_number())
            korvi::json::throwTypeMismatch("number", element);
        E code{};
        korvi::json::readEnumCode(element, code);
        return code;
    });
}

// A part: null or [] put it back to its defaults; any other value is read into it
// key by key (a value that is not an object holds no key and changes nothing).
template <Record M>
void readValue(Json const& value, M& part) {
    if (korvi::json::isEmptyValue(value))
        part = M{};
    else
        from_json(value, part);
}

// An optional part: null removes it; any other value makes it present from its
// defaults and reads the value into it.
template <Record M>
void readValue(Json const& value, std::optional<M>& part) {
    if (value.is_null()) {
        part.reset();
        return;
    }
    part.emplace();
    readValue(value, *part);
}

// A list of parts: every element becomes a fresh part read from it.
template <Record M>
void readValue(Json const& value, std::vector<M>& parts) {
    korvi::json::readList(value, parts, [](Json const& element) {
        M part;
        from_json(element, part);
        return part;
    });
}

}  // namespace detail

template <Record M>
void setWritable(M& record, bool writable) {
    record.writable = writable;
    M::fields(record, [writable](std::string_view, auto& field) { detail::setWritableIn(field, writable); });
}

// A record at its defaults, writable throughout: what a value class's default constructor owns.
template <Record M>
M makeWritableRecord() {
    M record;
    setWritable(record, true);
    return record;
}

// A deep copy, writable throughout whatever the source's flags were: what copy() owns.
template <Record M>
M copyWritableRecord(M const& source) {
    M record(source);
    setWritable(record, true);
    return record;
}

// Member writer: one member per field, optional parts only when present.
template <Record M>
void to_json(Json& object, M const& record) {
    object = Json();
    M::fields(record, [&object](std::string_view key, auto const& field) { detail::writeValue(object, key, field); });
}

// Member reader: reads the fields whose keys the value holds; the others keep their values.
template <Record M>
void from_json(Json const& object, M& record) {
    M::fields(record, [&object](std::string_view key, auto& field) {
        if (auto const* value = korvi::json::findMember(object, key))
            detail::readValue(*value, field);
    });
}

// Text writer: compact JSON, or "<error: ...>" when a text is not valid UTF-8. Never throws.
template <Record M>
std::string toJson(M const& record) noexcept {
    try {
        Json object;
        to_json(object, record);
        return korvi::json::compactText(object);
    } catch (std::exception const& e) {
        return fmt::format("<error: {}>", korvi::json::errorText(e));
    }
}

// Text reader: replaces the whole record with the one the text describes. Refused
// on a record that is not writable; a text that does not parse, is not a JSON
// object, or holds a member its field cannot take changes nothing.
template <Record M>
bool fromJson(M& record, std::string_view text) noexcept {
    if (!record.writable)
        return false;
    try {
        auto const parsed = korvi::json::parseStrict(text);
        if (!parsed.is_object())
            return false;
        M fresh;
        from_json(parsed, fresh);
        setWritable(fresh, true);
        record = std::move(fresh);
        return true;
    } catch (std::exception const&) {
        return false;
    }
}

}  // namespace korvi::model
