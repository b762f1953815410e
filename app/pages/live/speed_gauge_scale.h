#pragma once

// The share of the speed dial's arc for a rate in Mbit/s: piecewise linear
// through (0, 0), (5, 0.2), (20, 0.5), (100, 0.9), (1000, 0.95) and (10000, 1),
// full beyond. The dial keeps this scale whatever unit the texts use.
float speedGaugeFraction(double mbps);
