#pragma once
#include "network/http/high.h"
