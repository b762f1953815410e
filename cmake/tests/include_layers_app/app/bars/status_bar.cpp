#include "bars/status_bar.h"

#include "pages/dial_page.h"
