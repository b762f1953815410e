#include "widgets/gauge.h"

#include "api/engine_impl.h"
#include "runtime/util/hidden.h"
