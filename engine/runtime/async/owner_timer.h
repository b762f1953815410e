#pragma once

#include "runtime/async/resume_reason.h"
#include "runtime/event_loop/timer.h"

namespace korvi::async {

class AsyncContext;

// A deadline: resumes a context with a fixed reason after a delay, unless the
// timer is destroyed first. Armed at construction on the current loop.
class OwnerTimer final : public Timer {
public:
    OwnerTimer(std::chrono::milliseconds delay, AsyncContext* context, ResumeReason reason);

protected:
    void onTimeout() override;

private:
    AsyncContext* m_context;
    ResumeReason m_reason;
};

}  // namespace korvi::async
