#pragma once
#include "api/engine.h"
#include "model/core/info.h"
#include "runtime/util/export.h"
