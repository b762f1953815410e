#pragma once

#include <QList>
#include <QWidget>

#include "part_hosts/account_page_host.h"

class ControllerRoles;
class NoticeHost;
class PageSwitchHost;
class ProgressBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Sign-in and registration for a user who is not signed in. A field that fails
// a check turns its title red and its frame blinks until a field takes the focus.
class PageAccount : public QWidget, public AccountPageHost {
    Q_OBJECT

public:
    // A signed-in user's credentials go to the user settings store of `dataPath`;
    // `pages` and `overlay` show the registration's outcome.
    PageAccount(QWidget* parent, ControllerRoles* controller, QWidget* mainWindow, QString dataPath,
                PageSwitchHost& pages, NoticeHost& overlay);
    ~PageAccount() override;

    // An input field took the keyboard focus.
    void stopBlink();
    // The outcomes of a sign-in and of a registration, from the controller.
    void loginFinished(bool ok) override;
    void registerSucceeded() override;
    void showRegisterError(QString const& code) override;

    QList<QLineEdit*> const& blinkingFields() const { return blinkFields; }
    bool blinking() const;

public slots:
    void clicked_connect(bool = false);
    void clicked_create(bool = false);
    void clicked_timezone(bool = false);
    void verify_input(QString const& text);
    void swapBlink();

private:
    struct Form;
    void setTexts();
    bool checkPasswordStrength(QString const& password);
    void showLoginError();
    void startBlink();
    void markField(QLineEdit* field, QLabel* title, char const* key);
    void markTitle(QLabel* title, char const* key);
    // Hands the account to the engine and stores it.
    void adoptUser(QString const& identity, QString const& password);

    Form* form;
    ControllerRoles* controller;
    QWidget* mainWindow;
    QString dataPath;
    PageSwitchHost& pages;
    NoticeHost& overlay;
    QList<QLineEdit*> blinkFields;
    int blinkCount = 0;
    QTimer* blinkTimer;
};
