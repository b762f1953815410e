#include "event_loop/qt_event_loop_delegate.h"

#include <QCoreApplication>
#include <QEvent>

#include "event_loop/qt_task_handles.h"
#include "runtime/event_loop/queued_task.h"
#include "runtime/event_loop/socket_watcher.h"

namespace app::event_loop {

namespace {

QEvent::Type taskEventType() {
    static auto const type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TaskEvent final : public QEvent {
public:
    TaskEvent(korvi::QueuedTask* task, std::uint64_t posting)
        : QEvent(taskEventType()), m_task(task), m_posting(posting) {}
    korvi::QueuedTask* task() const { return m_task; }
    std::uint64_t posting() const { return m_posting; }

private:
    korvi::QueuedTask* m_task;
    std::uint64_t m_posting;
};

}  // namespace

QtEventLoopDelegate::QtEventLoopDelegate() {
    taskEventType();
}

QtEventLoopDelegate::~QtEventLoopDelegate() {
    QCoreApplication::removePostedEvents(this, taskEventType());
    // Outside the list's lock: completing a posting cancels its handle, which takes it.
    for (auto* task : m_posted->takeAll())
        korvi::QueuedTask::cancelPosted(*this, task);
}

std::unique_ptr<korvi::TaskHandle> QtEventLoopDelegate::createSocketWatcher(korvi::SocketWatcher* watcher) {
    return std::make_unique<SocketHandler>(watcher, watcher->nativeHandle(), watcher->events());
}

std::unique_ptr<korvi::TaskHandle> QtEventLoopDelegate::createTimer(korvi::Timer* timer) {
    return std::make_unique<TimerHandler>(timer);
}

std::unique_ptr<korvi::TaskHandle> QtEventLoopDelegate::postQueuedTask(korvi::QueuedTask* task) {
    // Listed before Qt may deliver it.
    auto const posting = m_posted->add(task);
    QCoreApplication::postEvent(this, new TaskEvent(task, posting), Qt::NormalEventPriority);
    return std::make_unique<QueuedTaskHandle>(m_posted, posting);
}

bool QtEventLoopDelegate::event(QEvent* event) {
    if (event->type() != taskEventType())
        return QObject::event(event);
    auto const& posted = static_cast<TaskEvent const&>(*event);
    // The claim runs the task outside any lock a cancel takes, and does nothing
    // when the posting was cancelled or the task is gone meanwhile.
    if (m_posted->remove(posted.posting()))
        korvi::QueuedTask::runPosted(*this, posted.task());
    return true;
}

}  // namespace app::event_loop
