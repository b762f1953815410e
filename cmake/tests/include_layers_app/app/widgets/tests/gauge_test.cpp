#include "widgets/gauge.h"

#include "fixture/stand_in.h"
