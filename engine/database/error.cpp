#include "database/error.h"

namespace korvi::database {

std::string_view kindName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::OpenFailed:
        return "open failed";
    case ErrorKind::SchemaFailed:
        return "schema failed";
    case ErrorKind::StatementFailed:
        return "statement failed";
    case ErrorKind::CorruptData:
        return "corrupt data";
    case ErrorKind::Busy:
        return "busy";
    case ErrorKind::NoRow:
        return "no row";
    case ErrorKind::NotFound:
        return "not found";
    }
    return "";
}

}  // namespace korvi::database
