// Holds one connection to a rate in each direction. Writes go out in small pieces, each once
// the bytes before it are due; reads wait the same way, so that the kernel's receive window
// fills and holds the sender back.
#pragma once

#include <cstdint>

#include "pace_schedule.h"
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
    template <typename WritePiece>
    bool writePaced(std::size_t size, WritePiece&& writePiece);

    Stream& m_inner;
    StopSignal const& m_stop;
    std::size_t m_piece;
    PaceSchedule m_sent;
    PaceSchedule m_received;
};

}  // namespace korvi::testbed
