#pragma once

#include <functional>
#include <memory>

#include "runtime/export.h"

namespace korvi {

class EventLoopDelegate;
class QueuedTask;

// Owns a posted task and waits for its completion when dropped or overwritten:
// dropping the result of post at once makes a synchronous call on another loop.
class KORVI_EXPORT QueuedTaskAutoComplete {
public:
    QueuedTaskAutoComplete() = default;
    explicit QueuedTaskAutoComplete(std::shared_ptr<QueuedTask> task);
    QueuedTaskAutoComplete(QueuedTaskAutoComplete&& other) noexcept;
    QueuedTaskAutoComplete& operator=(QueuedTaskAutoComplete&& other);
    ~QueuedTaskAutoComplete();

    // Waits for the held task, then lets it go; the owner is empty afterwards.
    void waitForCompletion();
    // Cancels the held task; the owner keeps it.
    void cancel();
    QueuedTask* task() const { return m_task.get(); }

    static QueuedTaskAutoComplete post(EventLoopDelegate& delegate, std::function<void()> function);
    static QueuedTaskAutoComplete post(std::function<void()> function);

private:
    std::shared_ptr<QueuedTask> m_task;
};

}  // namespace korvi
