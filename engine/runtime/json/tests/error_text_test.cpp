#include "runtime/json/error_text.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "runtime/json/value.h"

namespace korvi::json {
namespace {

constexpr std::string_view kSecret = "eyJsecret";

struct BrokenCase {
    char const* text;
    // What the text must keep after the position: where the parser was and what it expected.
    char const* description;
};

// Every way the lexer can fail while it holds a read token.
BrokenCase const kBroken[] = {
    {R"({"token":"eyJsecret)", "syntax error while parsing value - invalid string: missing closing quote"},
    {R"({"a":eyJsecret})", "syntax error while parsing value - invalid literal"},
    {R"({"a":"eyJsecret\u00zz"})",
     "syntax error while parsing value - invalid string: '\\u' must be followed by 4 hex digits"},
    {"\"eyJsecret\x01\"",
     "syntax error while parsing value - invalid string: control character U+0001 (SOH) must be escaped to \\u0001"},
    {"[1,2] eyJsecret", "syntax error while parsing value - invalid literal; expected end of input"},
    {"1\n eyJsecret", "syntax error while parsing value - invalid literal; expected end of input"},
    {"{eyJsecret:1}", "syntax error while parsing object key - invalid literal; expected string literal"},
    {"-eyJsecret", "syntax error while parsing value - invalid number; expected digit after '-'"},
    // A token that imitates the tail the parser writes after it.
    {"[1] eyJsecret'; expected '['", "syntax error while parsing value - invalid literal; expected end of input"},
};

// The parser's own text up to its description: the error kind and the position.
std::string libraryHead(std::string_view text) {
    try {
        [[maybe_unused]] auto const parsed = Value::parse(text, nullptr, true, false);
    } catch (nlohmann::json::parse_error const& error) {
        std::string const message = error.what();
        return message.substr(0, message.find(": ", message.find("] ")) + 2);
    }
    return "parsed";
}

TEST(ParseErrorText, KeepsWhereAndWhatButNotTheTokenRead) {
    for (auto const& c : kBroken) {
        SCOPED_TRACE(c.text);
        try {
            (void)parseStrict(c.text);
            ADD_FAILURE() << "parsed";
        } catch (nlohmann::json::parse_error const& error) {
            EXPECT_EQ(std::string(error.what()), libraryHead(c.text) + c.description);
            EXPECT_EQ(std::string(error.what()).find(kSecret), std::string::npos);
        }
    }
}

// A parse error that did not come through parseStrict is cleaned the same way.
TEST(ParseErrorText, ErrorTextCleansTheLibrarysOwnParseError) {
    for (auto const& c : kBroken) {
        SCOPED_TRACE(c.text);
        try {
            [[maybe_unused]] auto const parsed = Value::parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (std::exception const& error) {
            EXPECT_EQ(errorText(error), libraryHead(c.text) + c.description);
        }
    }
}

// A number past the double range is a parse error at the number, not the library's
// out-of-range error, which has no position and quotes the number.
TEST(ParseErrorText, NumberOverflowIsAParseErrorAtTheNumber) {
    struct Case {
        char const* text;
        char const* failure;
    };
    Case const cases[] = {
        {"[1e400]",
         "[json.exception.parse_error.101] parse error at line 1, column 6: syntax error while parsing "
         "value - number overflow"},
        {"{\"a\":\n -1111e1111}",
         "[json.exception.parse_error.101] parse error at line 2, column 11: syntax error "
         "while parsing value - number overflow"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)parseStrict(c.text);
            ADD_FAILURE() << "parsed";
        } catch (nlohmann::json::parse_error const& error) {
            EXPECT_EQ(std::string(error.what()), c.failure);
        }
        try {
            [[maybe_unused]] auto const parsed = Value::parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (std::exception const& error) {
            EXPECT_EQ(errorText(error), "[json.exception.out_of_range.406] number overflow");
        }
    }
}

TEST(ErrorText, KeepsMemberNamesAndTypesButDropsReadNames) {
    EXPECT_EQ(errorText(std::out_of_range("no enum from name: eyJsecret")), "no enum from name");
    EXPECT_EQ(errorText(std::invalid_argument("stoll")), "stoll");
    try {
        (void)Value::object().at("data");
    } catch (std::exception const& error) {
        EXPECT_EQ(errorText(error), "[json.exception.out_of_range.403] key 'data' not found");
    }
    try {
        throwTypeMismatch("number", Value(std::string(kSecret)));
    } catch (std::exception const& error) {
        EXPECT_EQ(errorText(error), "[json.exception.type_error.302] type must be number, but is string");
    }
}

}  // namespace
}  // namespace korvi::json
