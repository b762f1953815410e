#pragma once
#include "detection/scan.h"
