#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "network/http/detail/async.h"
#include "runtime/event_loop/timer.h"

namespace korvi::network::http {

// A context that ends every wait below it with timed-out once its time has run
// out; a wait that starts after that ends at once.
class Deadline : public AsyncContext {
public:
    Deadline(std::chrono::milliseconds limit, AsyncContext* parent);

    std::optional<ResumeReason> pendingResumeReason() const override;
    void resume(ResumeReason reason) override;

private:
    std::optional<ResumeReason> m_reason;
    std::shared_ptr<Timer> m_timer;
};

}  // namespace korvi::network::http
