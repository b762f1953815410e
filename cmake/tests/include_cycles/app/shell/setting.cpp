#include "shell/setting.h"

#include "store.h"
