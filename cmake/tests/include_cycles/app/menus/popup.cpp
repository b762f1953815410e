#include "menus/popup.h"

#include "window/window.h"
