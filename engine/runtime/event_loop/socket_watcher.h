#pragma once

#include <cstdint>
#include <memory>

#include "runtime/export.h"

namespace korvi {

// A socket watched through the calling thread's current event loop. Bound to the
// thread that started the watch: its operations and onEvents run there only.
class KORVI_EXPORT SocketWatcher {
public:
    static constexpr std::int32_t kReadable = 1;
    static constexpr std::int32_t kWritable = 2;
    static constexpr std::int32_t kDisconnected = 4;  // also any error seen on the descriptor

    explicit SocketWatcher(std::int32_t nativeHandle);
    SocketWatcher(SocketWatcher const&) = delete;
    SocketWatcher& operator=(SocketWatcher const&) = delete;
    virtual ~SocketWatcher();

    // Stops any current watch, then watches for the given mask on the current
    // delegate; without one nothing is watched and the stored mask is kept.
    void startWatching(std::int32_t events);
    void stopWatching();
    bool isWatching() const;

    std::int32_t nativeHandle() const;
    std::int32_t events() const;

    // The ready events, on the loop's thread.
    virtual void onEvents(std::int32_t events) = 0;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace korvi
