#include "runtime/json/error_text.h"

#include <array>

namespace korvi::json {
namespace {

constexpr std::string_view kLastRead = "; last read: '";
constexpr std::string_view kExpected = "; expected ";

// What the parser can say it expected: its own token names, never read text.
constexpr std::array<std::string_view, 16> kTokenNames = {"<uninitialized>",
                                                          "true literal",
                                                          "false literal",
                                                          "null literal",
                                                          "string literal",
                                                          "number literal",
                                                          "'['",
                                                          "'{'",
                                                          "']'",
                                                          "'}'",
                                                          "':'",
                                                          "','",
                                                          "<parse error>",
                                                          "end of input",
                                                          "'[', '{', or a literal",
                                                          "unknown token"};

bool isTokenName(std::string_view text) {
    for (auto const name : kTokenNames)
        if (text == name)
            return true;
    return false;
}

// The length of "[json.exception.parse_error.N] parse error at line L, column C: ".
std::size_t parseErrorHeadLength(std::string_view message) {
    auto const close = message.find("] ");
    if (close == std::string_view::npos)
        return 0;
    auto const colon = message.find(": ", close);
    return colon == std::string_view::npos ? 0 : colon + 2;
}

// Names of enumerations are read from the document; only the failure itself is kept.
constexpr std::string_view kNoEnumFromName = "no enum from name";

}  // namespace

std::string parseErrorDescription(std::string_view message) {
    auto const description = message.substr(parseErrorHeadLength(message));
    auto const lastRead = description.find(kLastRead);
    if (lastRead == std::string_view::npos)
        return std::string(description);
    std::string text(description.substr(0, lastRead));
    // The token may itself hold "; expected ": only a known token name after the last one counts.
    auto const expected = description.rfind(kExpected);
    if (expected != std::string_view::npos && expected > lastRead &&
        isTokenName(description.substr(expected + kExpected.size())))
        text.append(description.substr(expected));
    return text;
}

std::string errorText(std::exception const& error) {
    std::string_view const message = error.what();
    if (dynamic_cast<nlohmann::json::parse_error const*>(&error))
        return std::string(message.substr(0, parseErrorHeadLength(message))) + parseErrorDescription(message);
    // The parser's "number overflow parsing '<number>'".
    if (auto const* range = dynamic_cast<nlohmann::json::out_of_range const*>(&error); range && range->id == 406)
        return std::string(message.substr(0, message.find(" parsing '")));
    if (message.starts_with(kNoEnumFromName))
        return std::string(kNoEnumFromName);
    return std::string(message);
}

}  // namespace korvi::json
