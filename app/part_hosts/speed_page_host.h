// The live speed page as the controller's speed events drive it: one operation
// per phase of the test, the server block and the server choice. The page
// answers it through the page registry (entry PageSpeedTest).
#pragma once

#include <cstdint>
#include <vector>

#include "model/test/test_samples.h"

class QString;
class PoolListHost;

class SpeedPageHost {
public:
    virtual ~SpeedPageHost() = default;

    virtual void setPhaseText(QString const& text) = 0;
    virtual void transferConnect(std::uint32_t durationMs, QString const& direction) = 0;
    virtual void bitrateNewSample(std::vector<korvi::TestBitrateSample> const& samples) = 0;
    virtual void downloadConnect() = 0;
    virtual void downloadSlowStartPeriod() = 0;
    virtual void downloadRegularPeriod() = 0;
    virtual void downloadStats() = 0;
    virtual void downloadStatsReady(QString const& peak, QString const& average, QString const& loss,
                                    QString const& loadedLatency, QString const& loadedJitter) = 0;
    virtual void downloadPause() = 0;
    virtual void uploadDataGeneration() = 0;
    virtual void uploadConnect() = 0;
    virtual void uploadSlowStartPeriod() = 0;
    virtual void uploadRegularPeriod() = 0;
    virtual void uploadStats() = 0;
    virtual void uploadStatsReady(QString const& peak, QString const& average, QString const& loadedLatency,
                                  QString const& loadedJitter) = 0;
    virtual void uploadPause() = 0;
    virtual void latencyStart(std::uint8_t count) = 0;
    virtual void latencyStartSample() = 0;
    virtual void latencyNewSample(std::vector<double> const& latencies) = 0;
    virtual void latencyStats() = 0;
    virtual void latencyStatsReady(QString const& minimum, QString const& average, QString const& jitter) = 0;
    virtual void latencyPause() = 0;

    virtual void showServer(QString const& type, QString const& address, QString const& name, QString const& country,
                            QString const& logoUrl, QString const& hosterUrl, bool ipV6) = 0;
    virtual void closeChooseServer() = 0;
    // The server list laid over the page while the user picks a pool; null when closed.
    virtual PoolListHost* serverList() const = 0;
};
