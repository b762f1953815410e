#pragma once
#include "step_manager/step.h"
#include "test_manager/browse/page.h"
