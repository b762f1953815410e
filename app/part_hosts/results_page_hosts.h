// What the live speed page passes on to the results page while a test runs, so
// that the results shown later name the same server and TCP details, and what
// the controller's results events ask of the results pages. The results page
// answers these through the page registry (entry PageResults), the full test's
// results page its own part (entry ResultsFull).
#pragma once

class QString;

namespace korvi {
class TestResult;
}  // namespace korvi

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

// PageResults: its share and compare buttons go, as when the result could not be sent.
class ResultsShareHost {
public:
    virtual ~ResultsShareHost() = default;
    virtual void hideShareAndCompare() = 0;
};

// ResultsFull: the finished full test's result it shows.
class FullResultHost {
public:
    virtual ~FullResultHost() = default;
    virtual void setResult(korvi::TestResult const& result) = 0;
};
