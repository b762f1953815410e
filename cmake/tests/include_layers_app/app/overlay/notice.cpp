#include "overlay/notice.h"

#include "bars/status_bar.h"
