#include "widgets/hover_button.h"

#include <QEvent>

QHoverSensitiveButton::QHoverSensitiveButton(QWidget* parent)
    : QPushButton(parent), owner_(qobject_cast<QWidgetWithMouse*>(parent)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void QHoverSensitiveButton::setOwner(QWidgetWithMouse* owner, QString const& name) {
    owner_ = owner;
    name_ = name;
}

bool QHoverSensitiveButton::event(QEvent* event) {
    if (owner_) {
        switch (event->type()) {
        case QEvent::HoverEnter:
            owner_->hoverEnter(name_);
            break;
        case QEvent::HoverLeave:
            owner_->hoverLeave(name_);
            break;
        case QEvent::MouseButtonRelease:
            owner_->clickedButton(name_);
            break;
        default:
            break;
        }
    }
    // QWidget's own dispatch reaches the button's mouse, key and paint handlers;
    // the push button's event handler adds nothing the pages rely on.
    return QWidget::event(event);
}
