#include "network/http/high.h"

#include "network/http/tests/support.h"
#include "test_manager/speed/transfer.h"
