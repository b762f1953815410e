#include "widgets/gauge.h"

#include "api/engine_impl.h"
#include "pages/dial_page.h"
#include "runtime/util/hidden.h"
