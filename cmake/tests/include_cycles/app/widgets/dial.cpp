#include "widgets/dial.h"

#include "pages/page.h"
