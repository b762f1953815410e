#include "widgets/gauge.h"
