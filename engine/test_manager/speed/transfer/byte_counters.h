#pragma once

#include <atomic>
#include <cstdint>

namespace korvi::speed::transfer {

// A connection's byte counts: added to by its own thread only, read by the
// sampler on the engine thread; the atomics are all that is shared, so
// neither side ever takes a lock for them.
struct ByteCounters {
    // Download: every byte read from the connection, heads and bodies, after
    // deciphering. Upload: every byte written that the server acknowledged.
    std::atomic<std::uint64_t> socketBytes{0};
    std::atomic<std::uint64_t> bodyBytes{0};
    // Upload: every byte written, acknowledged or not; socketBytes catches up with
    // it once the link has carried them. Download: none.
    std::atomic<std::uint64_t> writtenBytes{0};

    // Fetches that failed; the socket bytes counted when the latest one did; and
    // how many failed in a row with no byte between them (so the reconnections of
    // the first one failed too). Written by the connection's thread only.
    std::atomic<std::uint64_t> failures{0};
    std::atomic<std::uint64_t> bytesAtFailure{0};
    std::atomic<std::uint64_t> failuresInARow{0};

    void addSocketBytes(std::uint64_t count) { socketBytes.fetch_add(count, std::memory_order_relaxed); }
    void addBodyBytes(std::uint64_t count) { bodyBytes.fetch_add(count, std::memory_order_relaxed); }
    void addWrittenBytes(std::uint64_t count) { writtenBytes.fetch_add(count, std::memory_order_relaxed); }
    std::uint64_t socketBytesNow() const { return socketBytes.load(std::memory_order_relaxed); }
    std::uint64_t bodyBytesNow() const { return bodyBytes.load(std::memory_order_relaxed); }
    std::uint64_t writtenBytesNow() const { return writtenBytes.load(std::memory_order_relaxed); }
    void addFailure() {
        std::uint64_t const bytes = socketBytesNow();
        bool const again =
            failures.load(std::memory_order_relaxed) != 0 && bytesAtFailure.load(std::memory_order_relaxed) == bytes;
        failuresInARow.store(again ? failuresInARow.load(std::memory_order_relaxed) + 1 : 1, std::memory_order_relaxed);
        bytesAtFailure.store(bytes, std::memory_order_relaxed);
        failures.fetch_add(1, std::memory_order_release);
    }
    // The latest fetch failed and no byte has come since.
    bool isFailing() const {
        return failures.load(std::memory_order_acquire) != 0 &&
            socketBytesNow() == bytesAtFailure.load(std::memory_order_relaxed);
    }
    // Failing, and failed again on reconnecting: the server is not just taking a breath.
    bool reconnectionFailed() const { return isFailing() && failuresInARow.load(std::memory_order_relaxed) >= 2; }
    std::uint64_t failureCount() const { return failures.load(std::memory_order_acquire); }
};

}  // namespace korvi::speed::transfer
