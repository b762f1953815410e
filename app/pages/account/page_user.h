#pragma once

#include <QWidget>

class ControllerRoles;
class M_User;

// The signed-in user's card: the account's and this device's test counts, the
// account's data and the button that synchronises the history with the account.
class PageUser : public QWidget {
    Q_OBJECT

public:
    PageUser(QWidget* parent, QWidget* mainWindow, ControllerRoles* controller);

    // Shows the user's values; the record is read, not kept.
    void setUser(M_User const& user);

public slots:
    void synchro(bool = false);

private:
    void setTexts();

    QWidget* mainWindow;
    ControllerRoles* controller;
};
