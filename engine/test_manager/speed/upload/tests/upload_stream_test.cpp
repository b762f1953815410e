// What an upload socket counts: only the bytes the server acknowledged, never
// those still waiting in the kernel's buffers.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "network/http/tests/fd_connection.h"
#include "test_manager/speed/upload/upload_task.h"

namespace korvi::speed::upload {
namespace {

class FirstByteListener final : public ConnectionListener {
public:
    void onFirstByteSent() override { ++firstBytes; }
    int firstBytes = 0;
};

// A loopback TCP connection whose server end reads only when the test says so;
// both ends have small buffers, so the client's writes soon wait in its kernel.
class LoopbackPair {
public:
    LoopbackPair() {
        int const listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        setBuffer(listener, SO_RCVBUF);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        setBuffer(client, SO_SNDBUF);
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        ::close(listener);
        ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
    }
    ~LoopbackPair() { ::close(server); }

    // Bytes in the server's receive queue, read by nobody yet.
    std::uint64_t waitingAtServer() const {
        int queued = 0;
        ::ioctl(server, SIOCINQ, &queued);
        return static_cast<std::uint64_t>(queued);
    }
    std::uint64_t drainServer() const {
        char buffer[65536];
        std::uint64_t total = 0;
        for (ssize_t n; (n = ::recv(server, buffer, sizeof buffer, 0)) > 0;)
            total += static_cast<std::uint64_t>(n);
        return total;
    }

    int client = -1;
    int server = -1;

private:
    static void setBuffer(int fd, int option) {
        int const size = 16384;
        ::setsockopt(fd, SOL_SOCKET, option, &size, sizeof size);
    }
};

// Counts again until the condition holds; the kernel acknowledges on its own time.
bool countUntil(UploadStream& stream, std::function<bool()> const& condition) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        stream.countDelivered();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(UploadStream, CountsWhatTheServerAcknowledgedNotWhatWasWritten) {
    LoopbackPair pair;
    transfer::ByteCounters counters;
    FirstByteListener listener;
    bool firstByteSent = false;
    auto stream = std::make_shared<UploadStream>(std::make_shared<network::http::test::FdConnection>(pair.client),
                                                 counters, listener, firstByteSent);
    std::string const chunk(8192, 'x');
    std::uint64_t written = 0;
    for (;;) {
        size_t count = chunk.size();
        auto const result = stream->write(chunk.data(), count);
        ASSERT_NE(result, network::http::SocketResult::Closed);
        if (result == network::http::SocketResult::WouldBlock)
            break;
        written += count;
    }
    EXPECT_EQ(listener.firstBytes, 1);

    // What the server's kernel holds was acknowledged; the rest still waits in ours.
    ASSERT_TRUE(countUntil(*stream, [&] { return counters.socketBytesNow() == pair.waitingAtServer(); }))
        << counters.socketBytesNow() << " counted, " << pair.waitingAtServer() << " at the server";
    EXPECT_LT(counters.socketBytesNow(), written);

    // Once the server has read everything, everything counts, once.
    std::uint64_t read = 0;
    ASSERT_TRUE(countUntil(*stream,
                           [&] {
                               read += pair.drainServer();
                               return read == written && counters.socketBytesNow() == written;
                           }))
        << counters.socketBytesNow() << " counted, " << read << " read, " << written << " written";
    stream->countDelivered();
    EXPECT_EQ(counters.socketBytesNow(), written);

    // A later socket of the same connection tells of no first byte again.
    LoopbackPair second;
    UploadStream next(std::make_shared<network::http::test::FdConnection>(second.client), counters, listener,
                      firstByteSent);
    size_t count = chunk.size();
    ASSERT_EQ(next.write(chunk.data(), count), network::http::SocketResult::Done);
    EXPECT_EQ(listener.firstBytes, 1);
}

}  // namespace
}  // namespace korvi::speed::upload
