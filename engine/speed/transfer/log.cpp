#include "speed/transfer/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed::transfer {
namespace {

// Made when the library is loaded, so the names are registered before any test runs.
const utils::NamedLogger s_downloadLog = utils::createLogger("download");

}  // namespace

spdlog::logger& downloadLog() {
    return s_downloadLog.logger();
}

}  // namespace korvi::speed::transfer
