#include "runtime/util/low.h"
#include "testbed/fixture/process.h"
