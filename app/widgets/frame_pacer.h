#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

// Keeps a window from repainting faster than its screen refreshes: a repaint
// asked for sooner than one frame after the one before waits for the next
// frame, and everything that changed meanwhile is painted in that one.
// GUI thread only.
class FramePacer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FramePacer)

public:
    using Clock = std::function<qint64()>;  // milliseconds, never going back

    // Paces `window` (a top-level widget) to its screen's refresh rate; owned by the window.
    static FramePacer* install(QWidget* window);
    // Paces `window` to one repaint per `frameMs` as `clock` tells the time.
    FramePacer(QWidget* window, int frameMs, Clock clock);

    int frameMs() const { return m_frameMs; }
    // Whether a repaint asked for too soon waits for its frame.
    bool isHolding() const { return m_next.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void postRepaint();

    QPointer<QWidget> m_window;
    int m_frameMs;
    Clock m_clock;
    qint64 m_lastRepaintMs = 0;
    bool m_repainted = false;
    QTimer m_next;
};
