#pragma once
#include "step_manager/graph/graph.h"
#include "step_manager/step.h"
#include "test_manager/speed/transfer.h"
