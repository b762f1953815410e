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
    explicit TaskEvent(std::shared_ptr<TaskData> data) : QEvent(taskEventType()), m_data(std::move(data)) {}
    TaskData& data() const { return *m_data; }

private:
    std::shared_ptr<TaskData> m_data;
};

}  // namespace

QtEventLoopDelegate::QtEventLoopDelegate() {
    taskEventType();
}

QtEventLoopDelegate::~QtEventLoopDelegate() = default;

std::unique_ptr<korvi::TaskHandle> QtEventLoopDelegate::createSocketWatcher(korvi::SocketWatcher* watcher) {
    return std::make_unique<SocketHandler>(watcher, watcher->nativeHandle(), watcher->events());
}

std::unique_ptr<korvi::TaskHandle> QtEventLoopDelegate::createTimer(korvi::Timer* timer) {
    return std::make_unique<TimerHandler>(timer);
}

std::unique_ptr<korvi::TaskHandle> QtEventLoopDelegate::postQueuedTask(korvi::QueuedTask* task) {
    auto data = std::make_shared<TaskData>(task);
    QCoreApplication::postEvent(this, new TaskEvent(data), Qt::NormalEventPriority);
    return std::make_unique<QueuedTaskHandle>(std::move(data));
}

bool QtEventLoopDelegate::event(QEvent* event) {
    if (event->type() != taskEventType())
        return QObject::event(event);
    // The claim runs the task outside any lock a cancel takes, and does nothing
    // when the posting was cancelled or the task is gone meanwhile.
    if (auto* task = static_cast<TaskEvent*>(event)->data().task.exchange(nullptr))
        korvi::QueuedTask::runPosted(*this, task);
    return true;
}

}  // namespace app::event_loop
