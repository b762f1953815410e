#include "network/http/high.h"

#include "network/http/tests/support.h"
#include "speed/transfer.h"
