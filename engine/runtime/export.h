#pragma once

// Marks the engine's object and C interfaces; everything else is built hidden.
#define KORVI_EXPORT __attribute__((visibility("default")))
