#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "runtime/export.h"

namespace korvi {

// A single-shot or repeating timer armed on the calling thread's current event
// loop. Bound to that thread: its operations and onTimeout run there only.
class KORVI_EXPORT Timer {
public:
    Timer(std::chrono::milliseconds interval, bool singleShot);
    Timer(Timer const&) = delete;
    Timer& operator=(Timer const&) = delete;
    virtual ~Timer();

    std::chrono::milliseconds interval() const;
    bool isSingleShot() const;
    bool isActive() const;

    // (Re-)arms from now, with a new interval when one is given; without a
    // current delegate the timer stays not armed.
    void start(std::optional<std::chrono::milliseconds> interval = std::nullopt);
    void stop();

    // Called by the loop when the timer fires. A single-shot timer is disarmed
    // before onTimeout runs, so the hook may start it again.
    void timeout();

    // Runs the function once after the interval, only while the caller still
    // holds the returned timer: dropping it cancels the timer.
    static std::shared_ptr<Timer> singleShot(std::chrono::milliseconds interval, std::function<void()> function);

protected:
    virtual void onTimeout();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace korvi
