// The queued form of an upload record: its text, reading it back, and failures that
// say where and what without repeating the stored data.

#include "web_service/messages/save_result_request_text.h"

#include <gtest/gtest.h>

namespace korvi::web_service {
namespace {

constexpr char const* kSecret = "sk_live_4eC39HqLyjWDarjtT1zdp7dc";

SaveResultRequest requestNamed(std::string const& runId) {
    SaveResultRequest request;
    request.scenarioRunId = runId;
    request.engineVersion = "1.2.3";
    request.bytesTransferred = 123456789;
    request.ip = "192.0.2.7";
    return request;
}

TEST(SaveResultRequestText, ParsesBackWhatItWrote) {
    auto const request = requestNamed("round trip");
    auto const text = saveResultRequestText(request);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(' ', text->find("\"scenarioRunId\"")), text->find("round trip") + 5);
    auto const parsed = parseSaveResultRequest(*text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->scenarioRunId, "round trip");
    EXPECT_EQ(saveResultRequestText(*parsed), text);
}

TEST(SaveResultRequestText, RequestThatCannotBeWrittenGivesTheLibraryMessage) {
    auto request = requestNamed("bad");
    request.os = std::string("\xff\xfe", 2);
    auto const text = saveResultRequestText(request);
    ASSERT_FALSE(text);
    EXPECT_NE(text.error().find("invalid UTF-8"), std::string::npos) << text.error();
}

std::string defaultText() {
    return saveResultRequestText(SaveResultRequest{}).value();
}

// The default record's text with one member's text replaced.
std::string storedTextWith(std::string const& member, std::string const& replacement) {
    std::string text = defaultText();
    auto const at = text.find(member);
    if (at == std::string::npos)
        throw std::logic_error("no " + member + " in the default text");
    return text.replace(at, member.size(), replacement);
}

struct UnreadableCase {
    char const* name;
    std::string text;
    std::string message;
};

// A row that holds a token where it should not, damaged in each way the reader can
// fail: the message places the failure and never repeats the token.
TEST(SaveResultRequestText, UnreadableStoredTextIsNeverQuoted) {
    std::string const kParseError = "[json.exception.parse_error.101] parse error at line 1, column ";
    std::string const secret = kSecret;
    auto const lastByte = [](std::string const& text) { return std::to_string(text.size()); };
    UnreadableCase const cases[] = {
        {"comment before the record", "/* " + secret + " */{}",
         kParseError + "1: syntax error while parsing value - invalid literal"},
        {"unquoted word", R"({"userCredential":)" + secret + "}",
         kParseError + "19: syntax error while parsing value - invalid literal"},
        {"text cut inside a string", R"({"userCredential":")" + secret,
         kParseError + std::to_string(19 + secret.size() + 1) +
             ": syntax error while parsing value - invalid string: missing closing quote"},
        {"garbage after the record", defaultText() + " " + secret,
         kParseError + lastByte(defaultText() + " s") +
             ": syntax error while parsing value - invalid literal; expected end of input"},
        {"name that is no enumeration value", storedTextWith("{", R"({"appPlatform":")" + secret + R"(",)"),
         "no enum from name"},
        {"number member holding text",
         storedTextWith(R"("bytesTransferred":0,"engineVersion")",
                        R"("bytesTransferred":")" + secret + R"(","engineVersion")"),
         "stoll"},
        {"text member holding a list", storedTextWith(R"("os":"")", R"("os":[")" + secret + R"("])"),
         "[json.exception.type_error.302] type must be string, but is array"},
        {"record that is a string", "\"" + secret + "\"",
         "[json.exception.type_error.304] cannot use at() with string"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const parsed = parseSaveResultRequest(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().find("sk_live"), std::string::npos) << parsed.error();
        EXPECT_EQ(parsed.error(), c.message);
    }
}

}  // namespace
}  // namespace korvi::web_service
