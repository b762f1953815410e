#pragma once
#include "network/http/high.h"
#include "process/owner.h"
