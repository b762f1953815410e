#include "event_loop/qt_event_loop_delegate.h"

#include <QCoreApplication>
#include <QEvent>

#include "event_loop/qt_task_handles.h"
#include "runtime/event_loop/socket_watcher.h"

namespace app::event_loop {

namespace {

QEvent::Type taskEventType() {
    static auto const type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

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
    auto handle = m_posted.delegate().postQueuedTask(task);
    if (handle)
        QCoreApplication::postEvent(this, new QEvent(taskEventType()), Qt::NormalEventPriority);
    return handle;
}

bool QtEventLoopDelegate::event(QEvent* event) {
    if (event->type() != taskEventType())
        return QObject::event(event);
    if (m_running)
        return true;
    m_running = true;
    // One pass runs every posting listed by then, also those of earlier
    // wake-ups; the stop asked first makes it return at once when none is left.
    m_posted.stop();
    m_posted.runOnce();
    m_running = false;
    return true;
}

}  // namespace app::event_loop
