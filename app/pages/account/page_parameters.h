#pragma once

#include <QString>
#include <QWidget>

class ControllerRoles;
class LanguageChangeHost;

// The program's four preferences: the speed tests' protocol, the test the start
// page opens, the throughput unit and the interface language. A choice is
// stored as soon as it is made.
class PageParameters : public QWidget {
    Q_OBJECT

public:
    // Its choices are stored in the user settings store of `dataPath`; `language` rewrites its texts.
    PageParameters(QWidget* parent, QWidget* mainWindow, QString dataPath, LanguageChangeHost& language,
                   ControllerRoles* controller);

    bool httpChosen() const { return httpSelected; }

public slots:
    void releaseHttp(bool = false);
    void releaseHttps(bool = false);
    void setFull(bool = false);
    void setSpeed(bool = false);
    void setBrowse(bool = false);
    void setStream(bool = false);
    void setMbps(bool = false);
    void setkbps(bool = false);
    void setkiops(bool = false);
    void setMiops(bool = false);
    void setLang(QString const& name);
    void translate();

private:
    void applyProtocol(bool http);
    void chooseStart(QString const& start);
    void chooseUnit(QString const& unit);
    QString stored(char const* key) const;
    void store(char const* key, QString const& value) const;

    ControllerRoles* controller;
    QWidget* mainWindow;
    QString dataPath;
    QString unitText;
    QString startText;
    bool httpSelected = false;
};
