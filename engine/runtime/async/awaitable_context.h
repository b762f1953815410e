#pragma once

#include <optional>

#include "runtime/async/resumable_context.h"

namespace korvi::async {

// What a coroutine awaits: `auto reason = co_await context;` yields the reason
// the context was resumed with. A wait below a context that already reports a
// pending reason completes at once with it. The same context may be awaited again.
class AwaitableContext : public ResumableContext {
public:
    using ResumableContext::ResumableContext;

    bool await_ready();
    virtual void await_suspend(std::coroutine_handle<> waiter);
    std::optional<ResumeReason> await_resume() { return takeResumeReason(); }

    // The recorded reason, cleared by taking it.
    std::optional<ResumeReason> takeResumeReason();
    void resume(ResumeReason reason) override;

private:
    std::optional<ResumeReason> m_reason;
};

}  // namespace korvi::async
