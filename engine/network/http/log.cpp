#include "network/http/log.h"

#include "runtime/util/logger.h"

namespace korvi::network::http {

spdlog::logger& httpLog() {
    static utils::NamedLogger logger = utils::createLogger("http");
    return logger.logger();
}

spdlog::logger& parserLog() {
    static utils::NamedLogger logger = utils::createLogger("http.parser");
    return logger.logger();
}

spdlog::logger& sslLog() {
    static utils::NamedLogger logger = utils::createLogger("SSLSocket");
    return logger.logger();
}

spdlog::logger& resolverLog() {
    static utils::NamedLogger logger = utils::createLogger("hostname-resolver");
    return logger.logger();
}

}  // namespace korvi::network::http
