#pragma once

#include <QString>

// A transfer phase's loaded latency, jitter or packet loss as the speed page
// shows it: five digits, or "-" for a value that was not measured: 0, negative,
// not a number, or the loss of 2^64 that means no segment was sent.
QString transferStatText(double value);
