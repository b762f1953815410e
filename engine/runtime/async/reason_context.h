#pragma once

#include "runtime/async/async_context.h"

namespace korvi::async {

// A component that refuses new waits once stopped: the reason it was last
// resumed with is pending for everything below it.
class ReasonContext : public AsyncContext {
public:
    using AsyncContext::AsyncContext;

    // Its own recorded reason, else what its ancestors report.
    std::optional<ResumeReason> pendingResumeReason() const override;
    void resume(ResumeReason reason) override;

private:
    std::optional<ResumeReason> m_reason;
};

}  // namespace korvi::async
