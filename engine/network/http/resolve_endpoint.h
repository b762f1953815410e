#pragma once

#include "network/http/detail/async.h"
#include "network/http/request_options.h"

namespace korvi::network::http {

// Fills the options' address from their host: at once for an IP literal, else
// through the hostname resolver. Finished, error when no address was found, or
// the reason the parent ended the wait with.
Task<ResumeReason> resolveEndpoint(HttpRequestOptions* options, AsyncContext* parent);

}  // namespace korvi::network::http
