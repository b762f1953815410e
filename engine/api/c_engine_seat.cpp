#include "api/c_engine_seat.h"

#include "runtime/event_loop/delegate_stack.h"

namespace korvi::api {
namespace {

constexpr Refusal kOffThread = "called from a thread other than the engine's";
constexpr Refusal kRunsOnAdapter = "the engine runs on this adapter until its stop event";
constexpr Refusal kCallsElsewhere = "a call on another thread is under way";
constexpr Refusal kAdapterChanging = "the event-loop adapter is being changed on another thread";

}  // namespace

EngineSeat& EngineSeat::instance() {
    static EngineSeat seat;
    return seat;
}

EngineSeat::Call::~Call() {
    if (m_seat)
        m_seat->leave(*this);
}

EngineSeat::Call EngineSeat::enter() {
    std::lock_guard lock(m_mutex);
    auto const me = std::this_thread::get_id();
    if (m_thread != std::thread::id{} && m_thread != me)
        return Call(kOffThread);
    ++m_calls[me];
    return Call(*this);
}

EngineSeat::Call EngineSeat::enterAdapterChange(void const* adapter) {
    if (!adapter)
        return Call(Refusal{});
    std::lock_guard lock(m_mutex);
    refreshLocked();
    if (m_adapter == adapter)
        return Call(kRunsOnAdapter);
    m_changing.insert(adapter);
    return Call(*this, adapter);
}

EngineSeat::Call EngineSeat::enterStart(Refusal before, void const* adapter, EventLoopDelegate const* loop) {
    if (before)
        return Call(before);
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto const me = std::this_thread::get_id();
    if (m_thread != std::thread::id{} && m_thread != me)
        return Call(kOffThread);
    if (!m_adapter) {
        if (callsElsewhereLocked())
            return Call(kCallsElsewhere);
        if (m_changing.contains(adapter))
            return Call(kAdapterChanging);
        m_thread = me;
        m_adapter = adapter;
        m_loop = loop;
    }
    ++m_calls[me];
    return Call(*this);
}

void EngineSeat::leave(Call const& call) {
    std::lock_guard lock(m_mutex);
    if (call.m_adapter) {
        m_changing.erase(m_changing.find(call.m_adapter));
        return;
    }
    auto const mine = m_calls.find(std::this_thread::get_id());
    if (mine != m_calls.end() && --mine->second == 0)
        m_calls.erase(mine);
    // A start that failed, or a stop that ended at once, left the adapter's loop.
    refreshLocked();
}

void EngineSeat::refresh() {
    std::lock_guard lock(m_mutex);
    refreshLocked();
}

void EngineSeat::refreshLocked() {
    if (m_adapter && m_thread == std::this_thread::get_id() && event_loop::topDelegate() != m_loop) {
        m_adapter = nullptr;
        m_loop = nullptr;
    }
}

bool EngineSeat::callsElsewhereLocked() const {
    auto const me = std::this_thread::get_id();
    for (auto const& [thread, count] : m_calls)
        if (thread != me && count > 0)
            return true;
    return false;
}

bool EngineSeat::runsOnAnotherThread() const {
    std::lock_guard lock(m_mutex);
    return m_adapter && m_thread != std::this_thread::get_id();
}

Refusal EngineSeat::offThreadFor(EventLoopDelegate const& loop) const {
    std::lock_guard lock(m_mutex);
    return m_loop == &loop && m_thread != std::this_thread::get_id() ? kOffThread : nullptr;
}

}  // namespace korvi::api
