#include "test_manager/speed/setup/error.h"

namespace korvi::speed {

std::string_view kindName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::InvalidRequest:
        return "invalid request";
    case ErrorKind::InvalidServer:
        return "invalid server";
    case ErrorKind::ServiceFailed:
        return "service failed";
    }
    return "";
}

}  // namespace korvi::speed
