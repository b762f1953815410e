// What the live speed page passes on to the results page while a test runs, so
// that the results shown later name the same server and TCP details. The
// results page answers these through the page registry (entry PageResults).
#pragma once

class QString;

class ServerBlockHost {
public:
    virtual ~ServerBlockHost() = default;
    virtual void showServer(QString const& type, QString const& address, QString const& name, QString const& country,
                            QString const& logoUrl, QString const& hosterUrl, bool ipV6) = 0;
};

class TcpDetailsHost {
public:
    virtual ~TcpDetailsHost() = default;
    virtual void setTcpDownloadDetails(bool fullLayout, QString const& loss, QString const& latency,
                                       QString const& jitter) = 0;
    virtual void setTcpUploadDetails(bool fullLayout, QString const& latency, QString const& jitter) = 0;
};
