#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "api/engine.h"

// What a test choice becomes for the engine: pure functions the controller's
// test launch is made of.

// The network events that interrupt a prepared test: a change of network type
// or of either address makes its figures meaningless.
std::vector<korvi::EventType> testInterruptEvents();

// The one configuration a test kind asks for, or nothing for a kind that
// prepares no new list (Download, Upload, Latency, None, unknown). `protocol`
// is the user's "Protocol" setting, `pool` the pool chosen on the server list.
std::optional<korvi::TestConfig> preparedTestConfig(int kind, QString const& protocol,
                                                    std::optional<korvi::InfoPool> const& pool,
                                                    std::vector<korvi::EventType> const& interruptEvents);

// The thread count for a command-line connection count: counts above what the
// engine takes are held at its largest, never wrapped round.
unsigned char connectionThreads(int connections);
// Gives the configuration's download and upload that many threads; a count
// not above 0 leaves the engine its own choice.
void applyConnectionCount(korvi::TestConfig& config, int connections);

// The browse rows drawn again after a lost network: `row` once per sample taken,
// each time with the loading times, rates and status keys of the samples so far.
// `samples` is asked afresh before each row, since drawing may run the loop and
// the engine may drop its test meanwhile; a list that no longer reaches the row ends it.
using BrowseRow = std::function<void(QList<quint32> const&, QList<double> const&, QStringList const&)>;
void redrawBrowseRows(std::function<std::vector<korvi::TestBrowseSample>()> const& samples, BrowseRow const& row);
