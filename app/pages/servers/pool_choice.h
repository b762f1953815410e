// The choice of a pool, or of automatic selection, for the next speed and full
// tests: what a click on a row of the server choice does.
#pragma once

#include <optional>

#include "model/core/info_pool.h"

class ControllerRoles;

// Records the pool (none: automatic selection) on the speed page and in the
// controller, closes the server choice and prepares the next test again.
void applyPoolChoice(ControllerRoles* controller, std::optional<korvi::InfoPool> const& pool);
