#pragma once
#include "testbed/fixture/process.h"
