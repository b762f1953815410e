#pragma once
// An unbalanced [ and a ; must not shift the line count.

#include "api/engine.h"
#include "detection/scan.h"
#include "network/http/high.h"
