#include "api/c_engine_seat.h"

#include "runtime/event_loop/delegate_stack.h"

namespace korvi::api {
namespace {

constexpr Refusal kOffThread = "called from a thread other than the engine's";

}  // namespace

EngineSeat& EngineSeat::instance() {
    static EngineSeat seat;
    return seat;
}

void EngineSeat::takeIfRunning(void const* adapter, EventLoopDelegate const& loop) {
    std::lock_guard lock(m_mutex);
    if (m_adapter || event_loop::topDelegate() != &loop)
        return;
    m_thread = std::this_thread::get_id();
    m_adapter = adapter;
    m_loop = &loop;
}

void EngineSeat::refresh() {
    std::lock_guard lock(m_mutex);
    refreshLocked();
}

void EngineSeat::refreshLocked() {
    if (m_adapter && m_thread == std::this_thread::get_id() && event_loop::topDelegate() != m_loop) {
        m_thread = {};
        m_adapter = nullptr;
        m_loop = nullptr;
    }
}

Refusal EngineSeat::offThread() const {
    std::lock_guard lock(m_mutex);
    return m_adapter && m_thread != std::this_thread::get_id() ? kOffThread : nullptr;
}

Refusal EngineSeat::offThreadFor(EventLoopDelegate const& loop) const {
    std::lock_guard lock(m_mutex);
    return m_loop == &loop && m_thread != std::this_thread::get_id() ? kOffThread : nullptr;
}

bool EngineSeat::runsOn(void const* adapter) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    return adapter && m_adapter == adapter;
}

}  // namespace korvi::api
