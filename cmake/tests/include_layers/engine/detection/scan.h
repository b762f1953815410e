#pragma once
#include "network/http/high.h"
#include "runtime/process/owner.h"
