#pragma once
#include <vector>

#include "runtime/util/low.h"
