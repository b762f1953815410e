#pragma once

#include <memory>
#include <optional>

#include "network/http/byte_source.h"
#include "network/http/connection_pool.h"
#include "network/http/detail/async.h"
#include "network/http/error.h"
#include "network/http/http_response.h"
#include "network/http/request_options.h"
#include "network/http/socket_wait.h"

namespace korvi::network::http {

// What an exchange did besides its result; the client decides from it whether
// a failed request may be sent again on a fresh connection.
struct ExchangeReport {
    // A byte of the answer arrived.
    bool responseStarted = false;
};

// One request and its response on a leased connection.
class HttpConnection {
public:
    static Task<std::optional<Error>> exchange(std::shared_ptr<ConnectionLease> lease, ByteSource* request,
                                               HttpResponse* response, HttpRequestOptions* options,
                                               AsyncContext* parent, ExchangeReport* report = nullptr);
    static Task<std::optional<Error>> writeRequest(std::shared_ptr<ConnectionLease> lease, ByteSource* request,
                                                   HttpRequestOptions* options, AsyncContext* parent);
    static Task<std::optional<Error>> readResponse(HttpResponse* response, std::shared_ptr<ConnectionLease> lease,
                                                   HttpRequestOptions* options, AsyncContext* parent,
                                                   ExchangeReport* report = nullptr);
};

// Wraps a step so the options' socket callback hears `event` after its first
// success; it then puts the bare step back into its slot.
void firstSuccessNotifier(SocketStep& slot, SocketEvent event, HttpRequestOptions* options, SocketStep step);

}  // namespace korvi::network::http
