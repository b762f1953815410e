#pragma once

#include <coroutine>
#include <expected>
#include <string>
#include <variant>

#include "runtime/async/resumable_context.h"
#include "runtime/util/expected.h"

namespace korvi::step_manager {

// A wait for one text from outside the engine's flow, such as the host's
// environment metadata: it ends with the text, or with the reason whoever
// resumed it gave. `co_await context;` completes at once when a text or reason
// is already held, or when the chain above reports a pending reason, which it
// then holds. Engine thread only.
class TextResultContext : public async::ResumableContext {
public:
    using ResumeReason = async::ResumeReason;
    using Result = util::Expected<std::string, ResumeReason>;

    explicit TextResultContext(AsyncContext* parent);

    // Drops a held text, holds the reason, then wakes the waiter.
    void resume(ResumeReason reason) override;
    // Holds the text in place of anything held, then wakes the waiter as finished.
    void setText(std::string text);
    // Hands over what is held and holds nothing again; holding nothing is a
    // caller's bug and throws std::bad_variant_access.
    Result takeResult();
    bool holdsResult() const { return !std::holds_alternative<std::monostate>(m_held); }

    bool await_ready();
    void await_suspend(std::coroutine_handle<> waiter) { attach(waiter); }
    void await_resume() const {}

private:
    std::variant<std::monostate, std::string, ResumeReason> m_held;
};

}  // namespace korvi::step_manager
