#include "runtime/json/value.h"

#include <optional>
#include <type_traits>

#include "runtime/json/error_text.h"

namespace korvi::json {
namespace {

using ParseError = nlohmann::json::parse_error;

// The first byte that opens a level past kMaxDepth. Brackets inside strings do not
// count; up to the first syntax error this follows the parser's own nesting exactly.
std::optional<std::size_t> firstTooDeepByte(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// The parser's position after reading count bytes of text, counted as it counts them.
nlohmann::detail::position_t positionAfter(std::string_view text, std::size_t count) {
    nlohmann::detail::position_t position;
    position.chars_read_total = count;
    for (std::size_t i = 0; i < count; ++i) {
        ++position.chars_read_current_line;
        if (i < text.size() && text[i] == '\n') {
            ++position.lines_read;
            position.chars_read_current_line = 0;
        }
    }
    return position;
}

// The library's document builder, keeping the first failure with the position at
// which it happened instead of throwing: a number past the double range fails as an
// out-of-range error that has no position of its own and quotes the number.
class StrictDocumentBuilder : public nlohmann::detail::json_sax_dom_parser<Value> {
public:
    explicit StrictDocumentBuilder(Value& document) : json_sax_dom_parser(document, false) {}

    template <typename Exception>
    bool parse_error(std::size_t position, std::string const&, Exception const& error) {
        m_position = position;
        if constexpr (std::is_same_v<Exception, ParseError>) {
            m_id = error.id;
            m_description = parseErrorDescription(error.what());
        } else {
            m_description = "syntax error while parsing value - number overflow";
        }
        return false;
    }

    [[noreturn]] void throwFailure(std::string_view text) const {
        throw ParseError::create(m_id, positionAfter(text, m_position), m_description, nullptr);
    }

private:
    int m_id = 101;
    std::size_t m_position = 0;
    std::string m_description;
};

}  // namespace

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
    if (auto const tooDeep = firstTooDeepByte(text))
        throw ParseError::create(
            101, positionAfter(text, *tooDeep + 1),
            "syntax error while parsing value - nesting deeper than " + std::to_string(kMaxDepth) + " levels", nullptr);
    Value document;
    StrictDocumentBuilder builder(document);
    if (!Value::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false))
        builder.throwFailure(text);
    return document;
}

std::string compactText(Value const& value) {
    return value.dump(-1, ' ', false, Value::error_handler_t::strict);
}

}  // namespace korvi::json
