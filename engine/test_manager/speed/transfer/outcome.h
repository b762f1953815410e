#pragma once

#include <string>

#include "test_manager/speed/setup/error.h"

namespace korvi::speed::transfer {

// How a transfer phase, or the task of one of its connections, ended without failing.
enum class Ending { Completed, Cancelled };

// A phase's or a connection task's outcome: its ending, or the error it failed with.
using Outcome = Result<Ending>;

// "completed", "cancelled", or the name of the error's kind: what a bench prints, what a test compares.
std::string outcomeName(Outcome const& outcome);

}  // namespace korvi::speed::transfer
