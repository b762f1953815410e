#pragma once

#include "widgets/dial.h"
