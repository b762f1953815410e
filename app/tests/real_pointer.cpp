#include "tests/real_pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace {

// The display's answers come within this, on a busy machine too.
constexpr int kEventWaitMs = 10000;

double pixelRatio(QWidget const& widget) {
    QWindow const* window = widget.window()->windowHandle();
    return window ? window->devicePixelRatio() : 1.0;
}

QPoint devicePixels(QPoint logical, double ratio) {
    return {int(std::lround(logical.x() * ratio)), int(std::lround(logical.y() * ratio))};
}

// The events the display handed to any window of the program, by kind, while this lives:
// a native child or a popup takes the pointer's events in place of the top-level window.
class WindowEvents : public QObject {
public:
    WindowEvents() { QCoreApplication::instance()->installEventFilter(this); }

    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWindowType())
            m_counts[event->type()] += 1;
        return false;
    }

private:
    QHash<QEvent::Type, int> m_counts;
};

}  // namespace

QPoint RealPointer::screenPoint(QWidget const& widget, std::optional<QPoint> at) {
    // The server counts device pixels; Qt's geometry is in logical ones.
    return devicePixels(widget.mapToGlobal(at.value_or(widget.rect().center())), pixelRatio(widget));
}

bool RealPointer::actAndWait(QWidget const& widget, std::initializer_list<QEvent::Type> types, int times,
                             std::function<void()> const& act) {
    if (!widget.window()->windowHandle())
        return false;
    WindowEvents const events;
    auto const received = [&] {
        int sum = 0;
        for (QEvent::Type type : types)
            sum += events.count(type);
        return sum;
    };
    int const wanted = received() + times;
    act();
    return QTest::qWaitFor([&] { return received() >= wanted; }, kEventWaitMs);
}

bool RealPointer::moveTo(QWidget const& widget, std::optional<QPoint> at) {
    QPoint const target = screenPoint(widget, at);
    // Entering a window from outside may come as its Enter alone: Qt drops the
    // move that follows at the place the Enter already gave.
    auto const moved = {QEvent::MouseMove, QEvent::Enter};
    // A move to where the pointer already is reports nothing: one step beside it first.
    if (devicePixels(QCursor::pos(), pixelRatio(widget)) == target &&
        !actAndWait(widget, moved, 1, [&] { m_input.movePointer(target + QPoint(1, 1)); }))
        return false;
    return actAndWait(widget, moved, 1, [&] { m_input.movePointer(target); });
}

void RealPointer::moveToScreen(QPoint global) {
    QScreen const* screen = QGuiApplication::primaryScreen();
    m_input.movePointer(devicePixels(global, screen ? screen->devicePixelRatio() : 1.0));
}

bool RealPointer::press(QWidget const& widget) {
    return actAndWait(widget, {QEvent::MouseButtonPress}, 1, [&] { m_input.pressButton(); });
}

bool RealPointer::release(QWidget const& widget) {
    return actAndWait(widget, {QEvent::MouseButtonRelease}, 1, [&] { m_input.releaseButton(); });
}

bool RealPointer::click(QWidget const& widget, std::optional<QPoint> at) {
    return moveTo(widget, at) && press(widget) && release(widget);
}

bool RealPointer::doubleClick(QWidget const& widget, QPoint at) {
    return moveTo(widget, at) && actAndWait(widget, {QEvent::MouseButtonRelease}, 2, [&] {
               m_input.pressButton();
               m_input.releaseButton();
               m_input.pressButton();
               m_input.releaseButton();
           });
}
