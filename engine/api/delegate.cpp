#include "api/delegate.h"

#include <utility>

namespace korvi {

Delegate::Delegate() : m_detach(std::make_unique<DetachAction>()) {}

Delegate::~Delegate() {
    detach();
}

void Delegate::replaceDetachAction(DetachAction action) {
    detach();
    *m_detach = std::move(action);
}

void Delegate::detach() {
    // Taken out first: the action may reach this delegate again.
    auto action = std::exchange(*m_detach, nullptr);
    if (action)
        action();
}

}  // namespace korvi
