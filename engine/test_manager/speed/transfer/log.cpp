#include "test_manager/speed/transfer/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed::transfer {
namespace {

// Made when the library is loaded, so the names are registered before any test runs.
const util::NamedLogger s_downloadLog = util::createLogger("download");

}  // namespace

spdlog::logger& downloadLog() {
    return s_downloadLog.logger();
}

}  // namespace korvi::speed::transfer
