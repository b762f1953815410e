#include "high.h"

#include "network/http/tests/support.h"
