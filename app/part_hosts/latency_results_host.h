// What the live speed page and the full test's results ask of the main window
// once a transfer phase ends: its TCP details shown in the results zone. The
// main window implements it.
#pragma once

class QString;

class LatencyResultsHost {
public:
    virtual ~LatencyResultsHost() = default;
    virtual void showDownloadLatencyResults(bool fullLayout, QString const& loss, QString const& latency,
                                            QString const& jitter) = 0;
    virtual void showUploadLatencyResults(bool fullLayout, QString const& latency, QString const& jitter) = 0;
};
