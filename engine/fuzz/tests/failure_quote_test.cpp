// The message reader target's property: it holds against the reader's own words in
// the input, and breaks on a planted quote.
#include "fuzz/failure_quote.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "web_service/messages/hello_messages.h"

namespace korvi::fuzz {
namespace {

std::optional<std::string> helloFailure(std::string_view input) {
    auto record = web_service::readMessage<web_service::HelloResponse>(input);
    if (record)
        return std::nullopt;
    return std::move(record.error());
}

TEST(FailureQuoteTest, APlantedQuoteOfTheInputIsFound) {
    std::string const answer = R"({"Token":"tok-4a7Xq9-zz","Status":"OK"})";
    struct Case {
        char const* what;
        std::string input;
        FailureOf read;
    };
    Case const cases[] = {
        {"the whole input", answer,
         [](std::string_view text) { return std::string("cannot read: ") + std::string(text); }},
        {"a value", answer, [](std::string_view text) { return "bad token " + std::string(text.substr(10, 12)); }},
        // A quote added to the reader's real failure.
        {"after the reader's own words", answer,
         [](std::string_view text) { return *helloFailure("{}") + ", near " + std::string(text.substr(2, 9)); }},
        {"bytes beyond ASCII", "{\"Name\":\"\xC3\xA0\xC3\xA9\xC3\xA8\xC3\xB9\"}",
         [](std::string_view text) { return "at " + std::string(text.substr(9, 8)); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(failureQuotesInput(c.input, c.read));
    }
}

TEST(FailureQuoteTest, TheReadersOwnWordsInTheInputAreNoQuote) {
    // The real reader's failure on this input is the one it gives an empty object:
    // the input holds that text in a member the reader does not know.
    std::string const own = *helloFailure("{}");
    std::string const input = R"({"Note":")" + own + R"("})";
    ASSERT_EQ(helloFailure(input), own);
    EXPECT_TRUE(own.size() >= kQuoteLength && own.find(input.substr(9, kQuoteLength)) != std::string::npos);
    EXPECT_FALSE(failureQuotesInput(input, &helloFailure));

    // A reader whose fixed words the input holds, in a place where they change the
    // failure when changed: still its own words.
    auto const fixed = [](std::string_view text) -> std::optional<std::string> {
        return text.starts_with("{\"type must") ? "type must be string, but is number" : "syntax error";
    };
    EXPECT_FALSE(failureQuotesInput(R"({"type must be string, but is number":1})", fixed));
}

TEST(FailureQuoteTest, AReadInputOrAShortOneHasNothingToQuote) {
    auto const echo = [](std::string_view text) -> std::optional<std::string> { return std::string(text); };
    EXPECT_FALSE(failureQuotesInput("{}", echo));
    EXPECT_FALSE(failureQuotesInput(R"({"DateTime":"d"})", [](std::string_view) { return std::nullopt; }));
    // Punctuation alone is what any reader writes of its own.
    EXPECT_FALSE(failureQuotesInput("[[[[[[[[[[[[", echo));
}

}  // namespace
}  // namespace korvi::fuzz
