#pragma once

#include <QList>
#include <QWidget>

class ControllerRoles;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// A message to the support team: a name, an address for the answer and the
// message, sent as a ticket. A failing field blinks until a field takes the focus.
class PageContact : public QWidget {
    Q_OBJECT

public:
    PageContact(QWidget* parent, QWidget* mainWindow, ControllerRoles* controller);
    ~PageContact() override;

    QList<QLineEdit*> const& blinkingFields() const { return blinkFields; }
    bool blinking() const;

public slots:
    void valid(bool = false);
    // An input field took the focus: the blink stops and the titles come back.
    void beforeValid();
    void beforeValid(QString const&) { beforeValid(); }
    void beforeValid(int) { beforeValid(); }
    void beforeValid(int, int) { beforeValid(); }
    void swapBlink();

private:
    struct Form;
    void setTexts();
    bool checkName();
    bool checkEmail();
    bool checkMessage();
    void startBlink();

    Form* form;
    QWidget* mainWindow;
    ControllerRoles* controller;
    QList<QLineEdit*> blinkFields;
    int blinkCount = 0;
    QTimer* blinkTimer;
};
