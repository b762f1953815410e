#include "widgets/first_paint.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

// Watches the widget it is a child of and the widgets that widget holds; goes
// once it has told, which takes it off every widget it watched.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> then) : QObject(widget), m_then(std::move(then)) {
        widget->installEventFilter(this);
        for (QWidget* held : widget->findChildren<QWidget*>())
            held->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !m_then)
            return false;
        // Told after the paint, once what the event shows is drawn.
        watched->removeEventFilter(this);
        bool const handled = watched->event(event);
        auto then = std::move(m_then);
        m_then = nullptr;
        deleteLater();
        then();
        return handled;
    }

private:
    std::function<void()> m_then;
};

}  // namespace

void whenFirstPainted(QWidget* widget, std::function<void()> then) {
    if (widget)
        new FirstPaintWatch(widget, std::move(then));
}
