#include "runtime/util/key_value_stream.h"

#include <regex>

#include <fmt/format.h>

namespace korvi::util {

void parseKeyValueStream(std::istream& stream, char separator, std::unordered_map<std::string, std::string>& values) {
    // The separator goes in unescaped: callers pass "=" or ":".
    const std::regex pattern(fmt::format(R"((\w+)[\t\s]*{}(.*))", separator), std::regex::ECMAScript);
    bool const wantedOnly = !values.empty();
    std::size_t taken = 0;
    std::smatch match;
    for (std::string line; std::getline(stream, line);) {
        if (!std::regex_match(line, match, pattern)) {
            continue;
        }
        if (wantedOnly && taken == values.size()) {
            return;
        }
        if (wantedOnly) {
            if (auto const wanted = values.find(match[1].str()); wanted != values.end()) {
                wanted->second = match[2].str();
                ++taken;
            }
        } else {
            values.try_emplace(match[1].str(), match[2].str());
        }
    }
}

}  // namespace korvi::util
