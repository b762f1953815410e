#pragma once

#include <coroutine>

#include "runtime/async/async_context.h"

namespace korvi::async {

// A context one coroutine waits on: resuming it resumes its linked children
// first, then that coroutine.
class ResumableContext : public AsyncContext {
public:
    using AsyncContext::AsyncContext;

    // The suspension step of every context await: keeps the waiter and links.
    void attach(std::coroutine_handle<> continuation);
    void resume(ResumeReason reason) override;

private:
    std::coroutine_handle<> m_continuation;
};

}  // namespace korvi::async
