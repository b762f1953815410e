#include "runtime/json/value.h"

namespace korvi::json {

bool isEmptyValue(Value const& value) noexcept {
    return value.is_null() || (value.is_array() && value.empty());
}

Value const* findMember(Value const& value, std::string_view key) {
    if (!value.is_object())
        return nullptr;
    auto const it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

void throwTypeMismatch(std::string_view expected, Value const& value) {
    std::string message = "type must be ";
    message.append(expected).append(", but is ").append(value.type_name());
    throw nlohmann::detail::type_error::create(302, message, &value);
}

Value parseStrict(std::string_view text) {
    return Value::parse(text, nullptr, true, false);
}

std::string compactText(Value const& value) {
    return value.dump(-1, ' ', false, Value::error_handler_t::strict);
}

}  // namespace korvi::json
