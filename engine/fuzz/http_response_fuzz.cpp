// The HTTP response parser on any bytes the peer sends before closing. The first
// byte chooses the read buffer size, so that delimiters split at every place.

#include <memory>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "network/http/connection_pool.h"
#include "network/http/http_connection.h"
#include "network/http/http_response.h"
#include "network/http/tests/fd_connection.h"
#include "network/http/tests/loop_support.h"

namespace {

using namespace korvi::network::http;

// The peer writes everything before the parser reads: more than a socket buffer holds would block.
constexpr std::size_t kMaxAnswer = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0 || size > kMaxAnswer)
        return 0;
    test::TestLoop loop;
    AsyncContext root;
    test::SocketPair pair;
    auto lease = std::make_shared<ConnectionLease>(std::make_shared<test::FdConnection>(pair.client), nullptr);
    pair.send(korvi::fuzz::textOf(data + 1, size - 1));
    pair.closePeer();
    HttpRequestOptions options;
    options.readBufferSize = 1u + data[0] % 64u;
    HttpTextResponse response;
    // The peer has closed: every answer ends, finished or failed, without waiting.
    if (!loop.run(HttpConnection::readResponse(&response, lease, &options, &root)))
        korvi::fuzz::fail("the parser did not end on a closed connection");
    return 0;
}
