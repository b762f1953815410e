// Holds one connection to a rate in each direction. Writes go out in small pieces, each once
// the bytes before it are due; reads wait the same way, so that the kernel's receive window
// fills and holds the sender back.
#pragma once

#include <chrono>
#include <cstdint>

#include "stop_signal.h"
#include "stream.h"

namespace korvi::testbed {

class PacedStream final : public Stream {
public:
    PacedStream(Stream& inner, std::uint64_t bytesPerSecond, StopSignal const& stop);
    std::size_t read(char* data, std::size_t size) override;
    bool write(char const* data, std::size_t size) override;
    bool writeFiller(std::size_t offset, std::size_t size) override;
    void finish(Closing closing) override { m_inner.finish(closing); }

private:
    // When the bytes of one direction may go on. An idle spell earns no burst afterwards.
    class Schedule {
    public:
        explicit Schedule(std::uint64_t bytesPerSecond) : m_bytesPerSecond(bytesPerSecond) {}
        // Waits until `bytes` more are due; false when stopped meanwhile.
        bool pass(std::uint64_t bytes, StopSignal const& stop);

    private:
        std::uint64_t m_bytesPerSecond;
        std::chrono::steady_clock::time_point m_next{};
    };

    template <typename WritePiece>
    bool writePaced(std::size_t size, WritePiece&& writePiece);

    Stream& m_inner;
    StopSignal const& m_stop;
    std::size_t m_piece;
    Schedule m_sent;
    Schedule m_received;
};

}  // namespace korvi::testbed
