#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::browser::injection {

// Fills "{{OS_NAME}}", "{{OS_VERSION}}", "{{PLATFORM}}", "{{FEATURES}}" and
// "{{INJECTION_RETURN_<n>}}" (the n-th result of the current pass) from left to right;
// replacements are not searched again. None when a result number is out of range.
std::optional<std::string> fillScriptPlaceholders(std::string_view text, std::vector<std::string> const& results,
                                                  std::string_view osName, std::string_view osVersion);

// Whether a script's answer is "null" followed by nothing but white space.
bool isNullResult(std::string const& text);

}  // namespace korvi::browser::injection
