#pragma once

#include <map>
#include <string>

#include "network/http/error.h"
#include "network/http/ip_address.h"
#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/util/url.h"

namespace korvi::stream {

// The body of a page (or manifest) of the video under test: a GET that follows
// redirects with the configuration's extra headers (each logged first) and IP
// family, under `owner`. A final status other than 200 is an error of kind 9 with
// "status code {}"; a 200 body may be empty.
async::Task<network::http::Result<std::string>> fetchStreamPage(util::Url url,
                                                                std::map<std::string, std::string> headers,
                                                                network::http::IpFamily family,
                                                                async::AsyncContext* owner);

}  // namespace korvi::stream
