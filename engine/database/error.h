#pragma once

#include <string>

namespace korvi::database {

// A failure of the engine database. Kinds: 0 SQLite refused the open, the schema or
// a write; 1 a queued request did not turn into JSON text or back; 2 no row.
struct Error {
    int kind = 0;
    std::string message;
};

}  // namespace korvi::database
