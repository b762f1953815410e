// Results as the engine would hold them, read from JSON the way the views'
// tests need them.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

#include "model/result/test_result.h"

namespace fixtures {

korvi::TestResult resultFrom(QJsonObject const& document);

// A browse part whose pages are rated `rates`, at http://site<i>.example/.
QJsonObject browsePart(std::vector<double> const& rates, double average);
// A streaming part with one sample per (resolution, rate).
QJsonObject streamPart(std::vector<std::pair<int, double>> const& samples, double average);

// One transfer phase: `slowStart` samples in slow start, then `regular` ones,
// each 100 ms at `bitrate`; its duration is the regular part alone, as the
// engine gives it.
QJsonObject transferPhase(int slowStart, int regular, double bitrate);
QJsonObject latencyPart(std::vector<double> const& latencies);
// A speed result of the given phases, with a latency time-out of `timeoutMs`.
korvi::TestResult speedResult(QJsonObject const& download, QJsonObject const& upload, QJsonObject const& latency,
                              int timeoutMs = 3000);

struct Stat {
    QString isp;
    double average;
    unsigned samples = 10;
    std::uint64_t lastUpdate = 1700000000;
    QString colour = QStringLiteral("#0c66ac");
};
// Statistics rows whose browse, streaming, download and score averages all
// equal the row's average.
std::vector<korvi::TestResultStat> stats(std::vector<Stat> const& rows);
korvi::TestResultRecord record(QString const& isp, double value, std::uint64_t lastUpdate);

}  // namespace fixtures
