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
// fail: the message places the failure and never repeats the token. Bytes count from 1.
TEST(SaveResultRequestText, UnreadableStoredTextIsNeverQuoted) {
    std::string const secret = kSecret;
    auto const lastByte = [](std::string const& text) { return std::to_string(text.size()); };
    UnreadableCase const cases[] = {
        {"comment before the record", "/* " + secret + " */{}", "not JSON: error 101 at byte 1"},
        {"unquoted word", R"({"userCredential":)" + secret + "}", "not JSON: error 101 at byte 19"},
        {"text cut inside a string", R"({"userCredential":")" + secret,
         "not JSON: error 101 at byte " + std::to_string(19 + secret.size() + 1)},
        {"garbage after the record", defaultText() + " " + secret,
         "not JSON: error 101 at byte " + lastByte(defaultText() + " s")},
        {"name that is no enumeration value", storedTextWith("{", R"({"appPlatform":")" + secret + R"(",)"),
         "not an upload record: a member holds a value of no known form"},
        {"number member holding text",
         storedTextWith(R"("bytesTransferred":0,"engineVersion")",
                        R"("bytesTransferred":")" + secret + R"(","engineVersion")"),
         "not an upload record: a member holds a value of no known form"},
        {"text member holding a list", storedTextWith(R"("os":"")", R"("os":[")" + secret + R"("])"),
         "not an upload record: JSON error 302"},
        {"record that is a string", "\"" + secret + "\"", "not an upload record: JSON error 304"},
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
