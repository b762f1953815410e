#pragma once
#include "../../runtime/util/export.h"
