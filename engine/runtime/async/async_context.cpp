#include "runtime/async/async_context.h"

#include "runtime/event_loop/delegate_stack.h"

namespace korvi::async {

const std::int32_t AsyncContext::kTypeId = event_loop::nextSequenceId();

AsyncContext::AsyncContext(AsyncContext* parent) : m_parent(parent), m_linkedParent(parent) {}

AsyncContext::~AsyncContext() {
    unlinkUpwards();
    while (auto* child = m_firstChild) {
        removeChild(*child);
        child->m_linked = false;
    }
}

std::optional<ResumeReason> AsyncContext::pendingResumeReason() const {
    return m_parent ? m_parent->pendingResumeReason() : std::nullopt;
}

void AsyncContext::resume(ResumeReason reason) {
    unlinkUpwards();
    if (!m_firstChild)
        return;
    // The children move to a list of their own, so that waits which start under
    // this context while they are resumed are not part of this round.
    AsyncContext resuming;
    while (auto* child = m_firstChild) {
        removeChild(*child);
        resuming.appendChild(*child);
        child->m_linkedParent = &resuming;
    }
    while (auto* child = resuming.m_firstChild) {
        child->resume(reason);
        // An override that skipped the base resume must not stall the round.
        if (resuming.m_firstChild == child) {
            resuming.removeChild(*child);
            child->m_linked = false;
        }
    }
}

void AsyncContext::link() {
    for (auto* context = this; context->m_parent && !context->m_linked; context = context->m_parent) {
        context->m_linkedParent = context->m_parent;
        context->m_parent->appendChild(*context);
        context->m_linked = true;
    }
}

// An ancestor linked only for this wait leaves the active tree with it.
void AsyncContext::unlinkUpwards() {
    for (auto* context = this; context->m_linked;) {
        auto* linkedParent = context->m_linkedParent;
        linkedParent->removeChild(*context);
        context->m_linked = false;
        if (linkedParent->m_childCount > 0)
            break;
        context = linkedParent;
    }
}

void AsyncContext::appendChild(AsyncContext& child) {
    child.m_previousSibling = m_lastChild;
    child.m_nextSibling = nullptr;
    (m_lastChild ? m_lastChild->m_nextSibling : m_firstChild) = &child;
    m_lastChild = &child;
    ++m_childCount;
}

void AsyncContext::removeChild(AsyncContext& child) {
    (child.m_previousSibling ? child.m_previousSibling->m_nextSibling : m_firstChild) = child.m_nextSibling;
    (child.m_nextSibling ? child.m_nextSibling->m_previousSibling : m_lastChild) = child.m_previousSibling;
    child.m_previousSibling = child.m_nextSibling = nullptr;
    --m_childCount;
}

AsyncContext* loopRootContext() {
    return event_loop::loopLocal<AsyncContext>();
}

}  // namespace korvi::async
