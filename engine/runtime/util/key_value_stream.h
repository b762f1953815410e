#pragma once

#include <istream>
#include <string>
#include <unordered_map>

namespace korvi::util {

// Reads lines "key <blanks> separator value" (key: word characters at the line's
// start; value: everything after the separator, untrimmed). With an empty map every
// key is added, the first occurrence winning; otherwise only the map's keys are
// filled, and reading stops once as many lines as the map has keys were taken.
void parseKeyValueStream(std::istream& stream, char separator, std::unordered_map<std::string, std::string>& values);

}  // namespace korvi::util
