#include "browser/injection/placeholders.h"

#include <regex>

#include "browser/injection/log.h"
#include "runtime/json/parse_unsigned.h"

namespace korvi::browser::injection {
namespace {

// Compiled once, on first use, and shared by every run.
std::regex const& placeholderPattern() {
    static std::regex const pattern(
        R"(\{\{((OS_NAME)|(OS_VERSION)|(PLATFORM)|(FEATURES)|(INJECTION_RETURN_([0-9]+)))\}\})");
    return pattern;
}

std::regex const& nullPattern() {
    static std::regex const pattern(R"(null\s*)");
    return pattern;
}

}  // namespace

std::optional<std::string> fillScriptPlaceholders(std::string_view text, std::vector<std::string> const& results,
                                                  std::string_view osName, std::string_view osVersion) {
    std::string filled;
    auto const begin = text.begin();
    auto rest = begin;
    using Iterator = std::regex_iterator<std::string_view::const_iterator>;
    for (Iterator match(text.begin(), text.end(), placeholderPattern()), end; match != end; ++match) {
        auto const& found = *match;
        filled.append(rest, found[0].first);
        rest = found[0].second;
        if (found[2].matched) {
            filled += osName;
        } else if (found[3].matched) {
            filled += osVersion;
        } else if (found[4].matched) {
            filled += "desktop";
        } else if (found[5].matched) {
            filled += "HANDLE_RELOAD,FORCE_RELOAD_ONCE";
        } else {
            auto const index = json::parseUnsigned<std::uint64_t>(found[7].str());
            if (!index || *index >= results.size()) {
                injectionLog().error("Query placeholder id {} out of available results ({})", found[7].str(),
                                     results.size());
                return std::nullopt;
            }
            filled += results[static_cast<std::size_t>(*index)];
        }
    }
    filled.append(rest, text.end());
    return filled;
}

bool isNullResult(std::string const& text) {
    return std::regex_match(text, nullPattern());
}

}  // namespace korvi::browser::injection
