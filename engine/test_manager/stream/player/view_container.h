#pragma once

#include "browser/view_container.h"

namespace korvi::stream {

// The player shows its frames on the same host view as the web stream.
using browser::ViewContainerAdapter;
using browser::ViewContainerProvider;
using browser::ViewSize;

}  // namespace korvi::stream
