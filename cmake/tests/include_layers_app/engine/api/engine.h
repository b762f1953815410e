#pragma once
#include "model/core/info.h"
