#include "network/http/tcp_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "network/http/ssl_socket.h"

namespace korvi::network::http {
namespace {

int noDelay(int fd) {
    int value = -1;
    socklen_t size = sizeof value;
    EXPECT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size), 0);
    return value;
}

TEST(TcpSocketTest, EverySocketSendsWithoutDelay) {
    for (char const* address : {"127.0.0.1", "::1"}) {
        HttpRequestOptions options;
        options.address = IpAddress::parse(address);
        options.port = 9;
        TcpSocket plain(options);
        EXPECT_NE(noDelay(plain.nativeHandle()), 0) << address;
        SSLSocket secure(options, nullptr);
        EXPECT_NE(noDelay(secure.nativeHandle()), 0) << address;
    }
}

}  // namespace
}  // namespace korvi::network::http
