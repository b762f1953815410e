#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "runtime/util/expected.h"

namespace korvi::database {

enum class ErrorKind {
    // SQLite or the enciphering file layer refused to open the file.
    OpenFailed,
    // The tables could not be created in a file that opened.
    SchemaFailed,
    // A statement could not be prepared or run, or changed no row where it must.
    StatementFailed,
    // SQLite found the stored pages damaged, or no database in the file.
    CorruptData,
    // Another connection holds a lock on the file; a later attempt may succeed.
    Busy,
    // The table holds no row to read.
    NoRow,
    // No row has the given id.
    NotFound,
};

std::string_view kindName(ErrorKind kind);

// A failure of the engine database. The message names what failed and where, from
// SQLite's own text or ours; it never quotes stored content.
struct Error {
    ErrorKind kind;
    std::string message;
};

template <typename T>
using Result = util::Expected<T, Error>;

}  // namespace korvi::database
