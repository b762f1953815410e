#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/json/value.h"

// Member writers shared by the model records and the web-service messages: each
// stores one member under key (a null target becomes an object first, an existing
// key is replaced); an empty optional member leaves the object unchanged.
namespace korvi::json {

void setJsonMember(Value& object, std::string_view key, std::string const& member);
void setJsonMember(Value& object, std::string_view key, bool member);
// A literal would otherwise pick the bool form.
void setJsonMember(Value& object, std::string_view key, char const* member) = delete;
void setJsonMember(Value& object, std::string_view key, std::uint8_t member);
void setJsonMember(Value& object, std::string_view key, std::uint16_t member);
void setJsonMember(Value& object, std::string_view key, std::uint32_t member);
void setJsonMember(Value& object, std::string_view key, std::uint64_t member);
void setJsonMember(Value& object, std::string_view key, std::int16_t member);
void setJsonMember(Value& object, std::string_view key, std::int32_t member);
void setJsonMember(Value& object, std::string_view key, std::int64_t member);
void setJsonMember(Value& object, std::string_view key, double member);
void setJsonMember(Value& object, std::string_view key, std::map<std::string, std::string> const& member);
void setJsonMember(Value& object, std::string_view key, std::vector<std::string> const& member);
void setJsonMember(Value& object, std::string_view key, std::vector<std::uint16_t> const& member);
void setJsonMember(Value& object, std::string_view key, std::vector<std::uint32_t> const& member);
void setJsonMember(Value& object, std::string_view key, std::vector<std::uint64_t> const& member);
void setJsonMember(Value& object, std::string_view key, std::vector<std::int32_t> const& member);

// A record written by its to_json hook into a finished value: the library's
// converting constructor leaks what it built when the hook throws part-way.
template <typename Record>
requires std::is_class_v<Record>
void setJsonMember(Value& object, std::string_view key, Record const& member) {
    Value written;
    nlohmann::adl_serializer<Record>::to_json(written, member);
    object[std::string(key)] = std::move(written);
}

// A list of records, each written as above.
template <typename Record>
requires std::is_class_v<Record>
void setJsonMember(Value& object, std::string_view key, std::vector<Record> const& members) {
    Value written = Value::array();
    for (Record const& member : members) {
        Value element;
        nlohmann::adl_serializer<Record>::to_json(element, member);
        written.push_back(std::move(element));
    }
    object[std::string(key)] = std::move(written);
}

// An optional member: written in its own form when present, left out (never null) when empty.
template <typename T>
void setJsonMember(Value& object, std::string_view key, std::optional<T> const& member) {
    if (member)
        setJsonMember(object, key, *member);
}

}  // namespace korvi::json
