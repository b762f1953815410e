#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

// Whether the outside world answers: a TCP connection to the probe host, opened
// and closed without sending anything. It never blocks: each caller goes on in
// its callback, on the GUI thread, once the connection is made, refused or the
// bound has passed.
class ConnectivityProbe : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kBound{30000};

    // `host` is "host" or "host:port" ("[v6]:port" for an IPv6 address); port 80 when none.
    explicit ConnectivityProbe(QString host, std::chrono::milliseconds bound = kBound, QObject* parent = nullptr);

    void probe(std::function<void(bool connected)> done);

private:
    QString m_hostName;
    quint16 m_port = 80;
    std::chrono::milliseconds m_bound;
};
