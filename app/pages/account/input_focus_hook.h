#pragma once

#include <QObject>

// Watches the application's focus: when one of the forms' input fields takes
// the keyboard focus, the contact and account pages shown stop blinking.
class InputFocusHook : public QObject {
    Q_OBJECT

public:
    explicit InputFocusHook(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
