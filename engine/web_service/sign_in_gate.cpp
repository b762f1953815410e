#include "web_service/sign_in_gate.h"

#include <utility>

#include "web_service/retry_backoff.h"

namespace korvi {

SignInGate& SignInGate::process() {
    static SignInGate gate;
    return gate;
}

SignInGate::SignInGate(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now().time_since_epoch());
      })) {}

SignInGate::Turn SignInGate::tryBegin() {
    std::lock_guard lock(m_mutex);
    if (m_open)
        return {};
    auto const now = m_clock();
    if (now < m_pausedUntil)
        return {.pauseLeft = m_pausedUntil - now};
    m_open = true;
    return {.granted = true};
}

void SignInGate::finish(bool signedIn) {
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        if (signedIn) {
            m_failures = 0;
            m_pausedUntil = {};
        } else {
            ++m_failures;
            m_pausedUntil = m_clock() + web_service::retryBackoff(m_failures);
        }
    }
    tellListeners();
}

void SignInGate::abandon() {
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    tellListeners();
}

void SignInGate::forgetFailures() {
    std::lock_guard lock(m_mutex);
    m_failures = 0;
    m_pausedUntil = {};
}

void SignInGate::tellListeners() {
    std::lock_guard lock(m_listenersMutex);
    for (auto const& [id, listener] : m_listeners)
        listener();
}

SignInGate::ListenerId SignInGate::subscribe(std::function<void()> listener) {
    std::lock_guard lock(m_listenersMutex);
    auto const id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void SignInGate::unsubscribe(ListenerId id) {
    std::lock_guard lock(m_listenersMutex);
    m_listeners.erase(id);
}

}  // namespace korvi
