#include "url_rule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace pageloom::detail {

namespace {

// Schemes whose URLs must name a host after "//".
constexpr std::array<std::string_view, 5> kHostSchemes{"http", "https", "ws", "wss", "ftp"};

bool parsesAsUrl(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; })) {
        return false;
    }
    auto const colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string scheme(text.substr(0, colon));
    for (auto& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto const rest = text.substr(colon + 1);
    if (std::find(kHostSchemes.begin(), kHostSchemes.end(), scheme) == kHostSchemes.end()) {
        return !rest.empty();
    }
    if (!rest.starts_with("//")) {
        return false;
    }
    auto const authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    auto const host = authority.substr(authority.find('@') == std::string_view::npos ? 0 : authority.find('@') + 1);
    return !host.empty() && host.front() != ':';
}

}  // namespace

std::string urlForProgram(std::string const& text) {
    if (text.size() > kMaxUrlChars || !parsesAsUrl(text)) {
        return {};
    }
    return text;
}

}  // namespace pageloom::detail
