#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

#include "runtime/util/steady_clock.h"

namespace korvi::speed::upload {

// The upload's tuning values, copied from the run context when a test is built.
struct UploadTuning {
    std::uint64_t maxBlockSize = 0;
    std::int32_t maxThreads = 0;
    // Fixed part size in bytes; 0 lets the size adapt.
    std::uint64_t partSize = 0;
    std::int64_t rateMinTimeMs = 0;
    std::uint64_t rateThresholdBytesPerMs = 17000;
    std::uint16_t maxLatencyDoublings = 3;
};

// The first part size of a timed test: the fixed size when there is one, else
// 16 KiB shared out over the connections, never under 1 KiB. No connections at
// all counts as one.
std::uint64_t initialPartSize(std::uint64_t fixedPartSize, std::uint8_t threads);

// The part size and connection count of a timed upload test, decided after
// every answered part on the connection's own thread under one lock: the size
// grows while parts are quick, halves on 413, or the connections double and
// the size halves with them. New connections are asked for through the adder,
// which exists only while the measurement runs.
class PartSizer {
public:
    // Called under the lock with the count of connections to add.
    using AddConnections = std::function<void(std::int32_t count)>;
    // Called under the lock with each new connection count.
    using ThreadsChanged = std::function<void(std::int32_t threads)>;

    static constexpr std::int64_t kUnmeasured = std::numeric_limits<std::int64_t>::max();

    // Decides on `clock`, read on the connections' threads (none: the steady clock).
    PartSizer(UploadTuning tuning, bool threadsAuto, std::int32_t threads, std::uint64_t partSize,
              ThreadsChanged threadsChanged, util::SteadyClock clock = {});

    // The size of the connection's next part, after one of `partSize` bytes was
    // answered with `status` after `elapsedMs`.
    std::uint64_t nextPartSize(std::uint16_t status, std::int64_t elapsedMs, std::uint64_t partSize);
    // Any thread: a connection opened within `connectMs`.
    void lowerMinConnectionTime(std::int64_t connectMs);

    // The measurement starts with `threads` connections; the decisions hold off for a while.
    void restart(std::int32_t threads);
    void startAdding(AddConnections add);
    // No connection is asked for after this returns.
    void stopAdding();

    std::uint64_t globalPartSize() const;
    std::uint64_t maxBlockSize() const;
    std::int32_t currentThreads() const;
    std::int64_t minConnectionTime() const { return m_minConnectionTime.load(); }

private:
    struct Adder {
        AddConnections add;
        std::int32_t createdThreads = 0;
    };

    void adjustPartSize(std::uint16_t status, std::uint64_t partSize);
    void doubleThreads(std::int64_t netMs, std::int64_t minConnectionTime, std::uint64_t partSize);
    void doublingStep();

    UploadTuning const m_tuning;
    bool const m_threadsAuto;
    ThreadsChanged m_threadsChanged;
    util::SteadyClock m_clock;
    std::atomic<std::int64_t> m_minConnectionTime{kUnmeasured};

    mutable std::mutex m_lock;
    std::uint64_t m_globalPartSize;
    std::uint64_t m_maxBlockSize;
    std::int32_t m_currentThreads;
    std::chrono::steady_clock::time_point m_lastChange;
    std::optional<Adder> m_adder;
};

}  // namespace korvi::speed::upload
