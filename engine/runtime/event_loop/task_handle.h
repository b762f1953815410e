#pragma once

#include "runtime/export.h"

namespace korvi {

// One armed watch, timer or posting of a loop. The engine owns it once returned
// and always cancels it before deleting it; once cancel returns it never fires.
class KORVI_EXPORT TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(TaskHandle const&) = delete;
    TaskHandle& operator=(TaskHandle const&) = delete;
    virtual ~TaskHandle();

    virtual void cancel() = 0;
};

}  // namespace korvi
