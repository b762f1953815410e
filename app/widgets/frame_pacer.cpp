#include "widgets/frame_pacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A screen that tells no rate is taken to refresh 60 times a second.
int frameMsOf(QScreen const* screen) {
    double const rate = screen ? screen->refreshRate() : 0;
    return rate >= 1 ? std::max(1, static_cast<int>(std::floor(1000 / rate))) : 16;
}

}  // namespace

FramePacer* FramePacer::install(QWidget* window) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return new FramePacer(window, frameMsOf(window->screen()), [clock] { return clock->elapsed(); });
}

FramePacer::FramePacer(QWidget* window, int frameMs, Clock clock)
    : QObject(window), m_window(window), m_frameMs(frameMs), m_clock(std::move(clock)) {
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::PreciseTimer);
    connect(&m_next, &QTimer::timeout, this, &FramePacer::postRepaint);
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    qint64 const now = m_clock();
    qint64 const due = m_lastRepaintMs + m_frameMs;
    if (!m_repainted || now >= due) {
        m_repainted = true;
        m_lastRepaintMs = now;
        // This repaint paints what a held one waited for.
        m_next.stop();
        return false;
    }
    // Until this request is answered the window asks for no other: one repaint
    // posted when the frame is due paints all that changed.
    if (!m_next.isActive())
        m_next.start(static_cast<int>(due - now));
    return true;
}

void FramePacer::postRepaint() {
    if (m_window)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
