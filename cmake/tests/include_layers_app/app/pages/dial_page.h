#pragma once
#include "widgets/gauge.h"
