#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "runtime/async/resume_reason.h"
#include "runtime/event_loop/loop_local.h"

namespace korvi::async {

// A node of the tree of running operations: components and the waits below
// them. A context is linked under its parent exactly while it or a descendant
// is waited on; resuming it resumes every linked child first, with the same
// reason. Contexts are not owned by their parents. Bound to one loop thread.
class AsyncContext : public event_loop::LoopLocal {
public:
    static const std::int32_t kTypeId;

    explicit AsyncContext(AsyncContext* parent = nullptr);
    // Leaves the active tree: unlinks itself and lets go of its linked children.
    ~AsyncContext() override;

    std::int32_t typeId() const override { return kTypeId; }
    // A reason that makes new waits below complete at once; the base asks its parent.
    virtual std::optional<ResumeReason> pendingResumeReason() const;
    virtual void resume(ResumeReason reason);

    AsyncContext* parent() const { return m_parent; }
    bool isLinked() const { return m_linked; }
    std::size_t childCount() const { return m_childCount; }

protected:
    // Links this context and its ancestors up to the first one already linked.
    void link();

private:
    void unlinkUpwards();
    void appendChild(AsyncContext& child);
    void removeChild(AsyncContext& child);

    AsyncContext* const m_parent;
    AsyncContext* m_linkedParent;
    AsyncContext* m_firstChild = nullptr;
    AsyncContext* m_lastChild = nullptr;
    std::size_t m_childCount = 0;
    AsyncContext* m_previousSibling = nullptr;  // position in m_linkedParent's children
    AsyncContext* m_nextSibling = nullptr;
    bool m_linked = false;
};

// The current loop's root context, made on first use and destroyed when the
// loop's delegate is popped; none on a thread without a loop.
AsyncContext* loopRootContext();

}  // namespace korvi::async
