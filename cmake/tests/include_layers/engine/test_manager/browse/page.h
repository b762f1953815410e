#pragma once
#include "speed/transfer.h"
#include "step_manager/graph/graph.h"
#include "step_manager/step.h"
