// The speed tests' rate for tests whose checks need no more than a modest one.
#pragma once

// Each measurement connection's rate, in Mbit/s: over the usual 4 connections the figures stay
// plausible, for a fraction of the processor time that loopback's full speed costs.
inline constexpr int kModestMeasurementMbit = 40;
