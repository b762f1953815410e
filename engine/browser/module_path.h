#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "browser/error.h"

namespace korvi::browser {

// One line of "/proc/self/maps": start-end perms offset major:minor inode path.
struct MapsLine {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string_view permissions;
    std::uint64_t offset = 0;
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    // The rest of the line, spaces included; views into the parsed text.
    std::string_view path;
};

// A line with all eight fields, or none. Reads the text in place, whatever its length.
std::optional<MapsLine> parseMapsLine(std::string_view line);

// The path of the mapping that holds `address`, from the text of a maps file.
std::optional<std::string> mappedPathOf(std::string_view maps, std::uintptr_t address);

// The length of the real path of the file holding this code, or -1. The path is copied
// (without terminator) when it fits `capacity`; `directoryLength` gets the position of
// its last "/".
std::int64_t modulePath(char* buffer, std::size_t capacity, std::size_t* directoryLength);

// The directory of the engine library, without a trailing "/", or NoProgramPath
// with "Failed construct library path ..." saying what failed.
Result<std::string> engineLibraryPath();

// "<directory>/../bin/headless_shell", joined as it stands.
std::string browserExecutableIn(std::string_view libraryDirectory);

// The browser program beside the engine library; whether it exists is for the launch to find.
Result<std::string> findBrowserExecutable();

}  // namespace korvi::browser
