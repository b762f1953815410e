#include <string>

#include <gtest/gtest.h>

#include "runtime/json/lenient.h"
#include "runtime/json/value.h"

namespace korvi::json {
namespace {

std::string nested(std::size_t depth, char open, char close, std::string_view inner = "") {
    return std::string(depth, open) + std::string(inner) + std::string(depth, close);
}

// Objects nest through a member each: {"a":{"a":...}}.
std::string nestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"a":)";
    text += "1";
    return text + std::string(depth, '}');
}

struct DepthCase {
    char const* name;
    std::string text;
};

// Too deep a document is refused by the parser itself, before any reader prints or
// copies it recursively, whether it is the whole document or one member's value.
TEST(ParseStrict, RefusesNestingPastTheLimit) {
    std::size_t const deep = 100'000;
    DepthCase const cases[] = {
        {"Arrays", nested(deep, '[', ']')},
        {"Objects", nestedObjects(deep)},
        {"ArraysInAMember", R"({"engineVersion":)" + nested(deep, '[', ']') + "}"},
        {"ObjectsInAMember", R"({"engineVersion":)" + nestedObjects(deep) + "}"},
        {"OneLevelPast", nested(kMaxDepth + 1, '[', ']')},
        {"UnclosedArrays", std::string(deep, '[')},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Making a member's text prints the value recursively: too deep a one would
            // take the stack with it.
            auto const parsed = parseStrict(c.text);
            std::string text;
            readStringIfPresent(parsed, "engineVersion", text);
            ADD_FAILURE() << "parsed";
        } catch (nlohmann::json::parse_error const& error) {
            EXPECT_NE(std::string(error.what()).find("nesting deeper than 128 levels"), std::string::npos)
                << error.what();
        }
    }
}

TEST(ParseStrict, TheLimitItselfParsesAndPrints) {
    EXPECT_EQ(parseStrict(nested(kMaxDepth, '[', ']')).dump(), nested(kMaxDepth, '[', ']'));
    auto const member = parseStrict(R"({"a":)" + nestedObjects(kMaxDepth - 1) + "}");
    std::string text;
    readJsonString(member.at("a"), text);
    EXPECT_EQ(text, nestedObjects(kMaxDepth - 1));
}

// Brackets inside strings are text, not nesting.
TEST(ParseStrict, BracketsInStringsDoNotCount) {
    std::string const text = R"({"a":")" + nested(1000, '[', '{') + R"(\"[[[","b":[]})";
    EXPECT_EQ(parseStrict(text).at("b"), Value::array());
}

TEST(ParseStrict, TheLimitErrorSaysWhere) {
    std::string const text = "\n" + nested(kMaxDepth + 1, '[', ']');
    try {
        (void)parseStrict(text);
        FAIL() << "parsed";
    } catch (nlohmann::json::parse_error const& error) {
        EXPECT_EQ(error.byte, kMaxDepth + 2);
        EXPECT_EQ(std::string(error.what()),
                  "[json.exception.parse_error.101] parse error at line 2, column 129: "
                  "syntax error while parsing value - nesting deeper than 128 levels");
    }
}

}  // namespace
}  // namespace korvi::json
