// A one-line card of a server for a map: country flag, server type picture, name.
#pragma once

#include <QWidget>

class QLabel;

class ServerMapRender : public QWidget {
public:
    explicit ServerMapRender(QWidget* parent = nullptr);

    // A country without a flag picture leaves the flag empty.
    void setServer(QString const& countryCode, QString const& name, QString const& serverType);

private:
    QLabel* m_name;
    QLabel* m_picture;
    QLabel* m_flag;
};
