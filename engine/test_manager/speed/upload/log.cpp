#include "test_manager/speed/upload/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed::upload {
namespace {

// Made when the library is loaded, so the name is registered before any test runs.
const util::NamedLogger s_uploadLog = util::createLogger("upload");

}  // namespace

spdlog::logger& uploadLog() {
    return s_uploadLog.logger();
}

}  // namespace korvi::speed::upload
