#pragma once

#include <expected>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/core/device_model.h"

namespace korvi::detection {

using KeyValues = std::unordered_map<std::string, std::string>;

// The wanted keys of a "key <separator> value" file, each "" when the file lacks it;
// otherwise the failure text.
std::expected<KeyValues, std::string> readKeyValueFile(std::filesystem::path const& path, char separator,
                                                       std::initializer_list<char const*> keys);
// The whole file without trailing blanks (a trailing NUL is no blank); "" when unreadable.
std::string readTrimmedFile(std::filesystem::path const& path);

// The first two characters of the variable's value; none when it is unset or shorter.
std::optional<std::string> languageFromEnvironment(char const* name);
// The language of the locale's character category when the categories differ.
std::optional<std::string> languageFromLocale();
std::optional<std::string> languageFromLocaleName(std::string const& localeName);
// "aarch…" becomes "arm…"; anything else stays.
std::string normalizeArchitecture(std::string const& machine);

// Fills the device's system facts from the files under `root` ("/" on a machine;
// a prepared folder in tests): os-release, cpuinfo, DMI or the device tree, the
// language from LANGUAGE and the machine identifier.
void readSystemFiles(model::DeviceModel& device, std::filesystem::path const& root);

}  // namespace korvi::detection
