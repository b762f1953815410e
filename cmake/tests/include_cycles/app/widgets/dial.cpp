#include "widgets/dial.h"
