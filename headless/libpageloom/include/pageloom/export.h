// Marks what the shared library exports; everything else stays hidden.
#pragma once

#define PAGELOOM_EXPORT __attribute__((visibility("default")))
