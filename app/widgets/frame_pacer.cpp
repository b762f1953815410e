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

// How early a repaint may come and still pass as the next frame's.
constexpr qint64 kEarlyMs = 2;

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
    // An animation ticking at the screen's rate asks a millisecond or two
    // early now and then, as the clocks round: held, each such frame would
    // wake the program once more for the same repaint.
    if (!m_repainted || now + kEarlyMs >= due) {
        // A repaint a little late keeps the beat: the next is due one frame
        // after this one was, so that an animation's tick that came late does
        // not hold its next tick, on time, for one more wake-up.
        m_lastRepaintMs = m_repainted && now < due + m_frameMs ? due : now;
        m_repainted = true;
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
