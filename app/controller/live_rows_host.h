// What the controller asks of the browse and streaming pages when it redraws
// their rows after a lost network. Each page implements its part and is
// reached through the page registry; an absent page is left alone.
#pragma once

#include <QList>
#include <QStringList>

#include "api/engine.h"

// PageBrowseTest: the card of the newest of the samples listed.
class BrowseRowsHost {
public:
    virtual ~BrowseRowsHost() = default;
    virtual void setUrlSample(QList<quint32> const& loadingTimes, QList<double> const& rates,
                              QStringList const& statuses, bool disabled) = 0;
};

// PageStreamingTest: the row of one video sample.
class StreamRowsHost {
public:
    virtual ~StreamRowsHost() = default;
    virtual void setVideoSample(int index, korvi::TestStreamSample const& sample, bool disabled) = 0;
};
