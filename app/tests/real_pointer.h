// The display's pointer over the program's own widgets, moved and clicked
// through the X server as a person's mouse is. Each act waits, for a bounded
// time, until the program's windows have received the event it caused: the
// display merges moves still queued, and a test reads what followed only once
// it arrived. False when it did not arrive.
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <functional>
#include <initializer_list>
#include <optional>

#include "tests/x_test_input.h"

class QWidget;

// The events that reached an object, by kind, while this lives.
class EventCounts : public QObject {
public:
    explicit EventCounts(QObject* watched) { watched->installEventFilter(this); }

    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_counts[event->type()] += 1;
        return false;
    }

private:
    QHash<QEvent::Type, int> m_counts;
};

class RealPointer {
public:
    // The display DISPLAY names.
    RealPointer() = default;

    // The display was reached and offers the test extension.
    bool valid() const { return m_input.valid(); }

    // Moves the pointer onto `at` of the widget (its centre when none is given).
    bool moveTo(QWidget const& widget, std::optional<QPoint> at = {});
    // Moves the pointer to a point of the screen, in logical pixels, where no
    // window of the program need be: nothing to wait for.
    void moveToScreen(QPoint global);
    // The left button goes down or up where the pointer is, over the widget.
    bool press(QWidget const& widget);
    bool release(QWidget const& widget);
    // Moves onto the point (the centre when none is given), then presses and releases the left button.
    bool click(QWidget const& widget, std::optional<QPoint> at = {});
    // Moves onto the point, then gives two clicks back to back, as a person does.
    bool doubleClick(QWidget const& widget, QPoint at);

private:
    // Runs `act`, then waits until the program's windows have received `times` more events of the types.
    bool actAndWait(QWidget const& widget, std::initializer_list<QEvent::Type> types, int times,
                    std::function<void()> const& act);
    static QPoint screenPoint(QWidget const& widget, std::optional<QPoint> at);

    XTestInput m_input;
};
