#pragma once

#include <optional>
#include <string>

#include "database/error.h"
#include "database/local_database.h"

namespace korvi::database {

struct OpenedDatabase {
    LocalDatabase database;
    // Where an unreadable file that stood at the path was moved; empty when none was.
    std::optional<std::string> setAsidePath;
};

// Opens the engine database at path without ever deleting a file. A file there that
// is no engine database, or whose content deciphers to none, is renamed in its folder
// to "<name>.unreadable-<UTC time>" (its journal along with it) and a fresh database
// is created in its place. Any other failure (locked, no permission, disk full) may
// pass, so it comes back as it is and the file stays where it was.
Result<OpenedDatabase> openOrSetAside(std::string const& path);

}  // namespace korvi::database
