#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/json/value.h"

// Lenient readers shared by the model records and the web-service messages. Each
// converts one JSON value into one member and throws the JSON library's type
// error, or the text conversions' "stoll"/"stold" errors, on a value it refuses.
namespace korvi::json {

namespace detail {
// Base-10 integer at the start of the text (blanks and a sign allowed); throws "stoll".
std::int64_t leadingInteger(std::string const& text);
// Floating number at the start of the text in extended precision; throws "stold".
long double leadingFloating(std::string const& text);
// A floating number truncated toward zero and kept in 64 bits, two's complement.
std::uint64_t truncatedBits(double value) noexcept;

// The nearest value of T; beyond T's range an infinity of the same sign.
template <std::floating_point T>
T narrowed(long double value) noexcept {
    if (value > static_cast<long double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::infinity();
    if (value < static_cast<long double>(std::numeric_limits<T>::lowest()))
        return -std::numeric_limits<T>::infinity();
    return static_cast<T>(value);
}
}  // namespace detail

template <typename T>
concept LenientInteger = std::integral<T> && !std::same_as<T, bool>;

template <typename T>
concept LenientNumber = LenientInteger<T> || std::floating_point<T>;

// Null or [] give 0; a string is read as a base-10 integer (or floating number) at its
// start; a number is converted, integers keeping the member's low bits and floating
// numbers truncated toward zero; a boolean gives 0 or 1 except for 64-bit and double
// members; anything else fails with "type must be number, but is ...".
template <LenientNumber T>
void readLenientNumber(Value const& value, T& member) {
    if (isEmptyValue(value)) {
        member = T{};
        return;
    }
    constexpr bool refusesBoolean = sizeof(T) == 8;
    switch (value.type()) {
    case Value::value_t::string:
        if constexpr (std::floating_point<T>)
            member = detail::narrowed<T>(detail::leadingFloating(value.get_ref<std::string const&>()));
        else
            member = static_cast<T>(detail::leadingInteger(value.get_ref<std::string const&>()));
        return;
    case Value::value_t::number_integer:
        member = static_cast<T>(value.get<std::int64_t>());
        return;
    case Value::value_t::number_unsigned:
        member = static_cast<T>(value.get<std::uint64_t>());
        return;
    case Value::value_t::number_float:
        if constexpr (std::floating_point<T>)
            member = detail::narrowed<T>(value.get<double>());
        else
            member = static_cast<T>(detail::truncatedBits(value.get<double>()));
        return;
    case Value::value_t::boolean:
        if constexpr (!refusesBoolean) {
            member = value.get<bool>() ? T{1} : T{0};
            return;
        }
        break;
    default:
        break;
    }
    throwTypeMismatch("number", value);
}

// The same rule under the name the 16-bit and 64-bit callers use.
template <LenientInteger T>
void readLenientInteger(Value const& value, T& member) {
    readLenientNumber(value, member);
}

// Null or [] give false; a string is read as a base-10 integer (true when not 0); a
// boolean is itself; anything else, numbers included, fails with "type must be boolean".
void readLenientBoolean(Value const& value, bool& member);
inline void readLenientBool(Value const& value, bool& member) {
    readLenientBoolean(value, member);
}

// Null or [] give the empty text; a string is itself; an object becomes its compact
// JSON text; anything else fails with "type must be string, but is ...".
void readJsonString(Value const& value, std::string& member);

// Reads member key of object with the text rule; an absent key, or an object that
// is not an object at all, leaves the member unchanged.
void readStringIfPresent(Value const& object, std::string_view key, std::string& member);

// An enumeration held as its code: null or [] give 0; a number is stored unchanged
// (a floating number truncated toward zero); strings and booleans are refused.
template <typename E>
requires std::is_enum_v<E>
void readEnumCode(Value const& value, E& member) {
    using Underlying = std::underlying_type_t<E>;
    if (isEmptyValue(value)) {
        member = E{};
        return;
    }
    switch (value.type()) {
    case Value::value_t::number_integer:
        member = static_cast<E>(static_cast<Underlying>(value.get<std::int64_t>()));
        return;
    case Value::value_t::number_unsigned:
        member = static_cast<E>(static_cast<Underlying>(value.get<std::uint64_t>()));
        return;
    case Value::value_t::number_float:
        member = static_cast<E>(static_cast<Underlying>(detail::truncatedBits(value.get<double>())));
        return;
    default:
        throwTypeMismatch("number", value);
    }
}

// A list element of a number list: a number or (except for 64-bit elements) a
// boolean; strings and everything else fail with "type must be number, but is ...".
template <LenientInteger T>
T readNumberElement(Value const& element) {
    T out{};
    if (element.is_number() || (sizeof(T) < 8 && element.is_boolean()))
        readLenientNumber(element, out);
    else
        throwTypeMismatch("number", element);
    return out;
}

// Null or [] empty the list; an array replaces it whole once every element has
// converted; anything else fails with "type must be array, but is ...".
template <typename T, typename ReadElement>
void readList(Value const& value, std::vector<T>& member, ReadElement&& readElement) {
    if (isEmptyValue(value)) {
        member.clear();
        return;
    }
    if (!value.is_array())
        throwTypeMismatch("array", value);
    std::vector<T> list;
    list.reserve(value.size());
    for (auto const& element : value)
        list.push_back(readElement(element));
    member = std::move(list);
}

// A list of texts: every element must be a string.
void readStringList(Value const& value, std::vector<std::string>& member);

// A list of integers, each element read by readNumberElement.
template <LenientInteger T>
void readNumberList(Value const& value, std::vector<T>& member) {
    readList(value, member, [](Value const& element) { return readNumberElement<T>(element); });
}

// A map of texts: null or [] empty it; an object whose values are all strings replaces
// it whole; anything else fails with "type must be object, but is ...".
void readStringMap(Value const& value, std::map<std::string, std::string>& member);

// The optional-member rule: an absent key leaves the optional untouched, null empties
// it, any other value makes it present from T{} and reads the value into it.
template <typename T, typename Read>
void readOptionalMember(Value const& object, std::string_view key, std::optional<T>& member, Read&& read) {
    auto const* value = findMember(object, key);
    if (!value)
        return;
    if (value->is_null()) {
        member.reset();
        return;
    }
    member.emplace();
    read(*value, *member);
}

// An optional text member read by the text rule.
void readOptionalString(Value const& object, std::string_view key, std::optional<std::string>& member);

// An optional number member read by the lenient number rule.
template <LenientNumber T>
void readOptionalNumber(Value const& object, std::string_view key, std::optional<T>& member) {
    readOptionalMember(object, key, member, [](Value const& value, T& out) { readLenientNumber(value, out); });
}

}  // namespace korvi::json
