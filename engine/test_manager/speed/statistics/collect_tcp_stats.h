#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/async/task.h"
#include "runtime/util/url.h"

namespace korvi::step_manager {
class BoundStep;
}  // namespace korvi::step_manager

namespace korvi::speed::statistics {

// The transfer phase whose records a collection fills.
enum class TransferPhase { Download, Upload };

// Asks every server of the phase, in order and one at a time, for the TCP
// statistics of `connectionId`, as children of the step, and writes each
// answering server's values. `urls` holds the i-th server's URL at i; a server
// without one is passed over like one without data. Only when every server answered with data are
// the phase's values and the test's source port range written. False when a
// server gave no answer: the later servers are not asked. Reads the running
// test's records afresh after every request. Engine thread only.
async::Task<bool> collectTcpStats(step_manager::BoundStep* step, TransferPhase phase,
                                  std::vector<std::optional<util::Url>> urls, std::string connectionId);

}  // namespace korvi::speed::statistics
