#include "shell/store.h"

#include "shell/setting.h"
