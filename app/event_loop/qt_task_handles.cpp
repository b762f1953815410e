#include "event_loop/qt_task_handles.h"

#include <QCoreApplication>
#include <utility>

#include "runtime/event_loop/socket_watcher.h"
#include "runtime/event_loop/timer.h"

namespace app::event_loop {

SocketHandler::SocketHandler(korvi::SocketWatcher* watcher, int fd, std::int32_t events) {
    struct Kind {
        std::int32_t bit;
        QSocketNotifier::Type type;
    };
    static constexpr Kind kKinds[] = {{korvi::SocketWatcher::kReadable, QSocketNotifier::Read},
                                      {korvi::SocketWatcher::kWritable, QSocketNotifier::Write},
                                      {korvi::SocketWatcher::kDisconnected, QSocketNotifier::Exception}};
    for (auto const& kind : kKinds) {
        if ((events & kind.bit) == 0)
            continue;
        auto notifier = std::make_unique<QSocketNotifier>(fd, kind.type);
        // The hook may cancel this watch and so delete the notifier: nothing
        // after it touches the handler or the notifier.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [watcher, bit = kind.bit] { watcher->onEvents(bit); });
        m_notifiers.push_back(std::move(notifier));
    }
}

SocketHandler::~SocketHandler() = default;

void SocketHandler::cancel() {
    m_notifiers.clear();
}

TimerHandler::TimerHandler(korvi::Timer* timer) {
    // The engine cancels and deletes a single-shot timer's handler from inside
    // the timeout, so nothing after the call touches this object.
    QObject::connect(&m_timer, &QTimer::timeout, this, [timer] { timer->timeout(); });
    m_timer.setInterval(static_cast<int>(timer->interval().count()));
    m_timer.setSingleShot(timer->isSingleShot());
    m_timer.start();
}

void TimerHandler::cancel() {
    m_timer.stop();
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void QueuedTaskHandle::cancel() {
    m_posted->remove(m_posting);
}

}  // namespace app::event_loop
