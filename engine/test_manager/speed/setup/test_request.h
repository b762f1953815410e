#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "network/http/http_request.h"
#include "runtime/util/url.h"
#include "test_manager/speed/setup/transfer_context.h"

namespace korvi::speed {

// The server URL with the connection's index and the given Unix seconds as the
// query "th" and "r". Throws std::runtime_error with the parser's text when the
// composed text is no URL.
util::Url buildTestUrl(TransferContext const& context, std::int64_t unixSeconds);

// "Korvi-<platform>-<test>-Test/App:<id>-<version>/Engine:<version>".
std::string formatUserAgent(TransferContext const& context, std::string_view testName);

// Connection, Korvi-Connection-ID and User-Agent; the caller may add more.
network::http::HttpRequestHeaderMap buildTestRequestHeaders(TransferContext const& context, std::string_view testName,
                                                            std::string_view connection);

}  // namespace korvi::speed
