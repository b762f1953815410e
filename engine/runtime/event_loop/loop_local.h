#pragma once

#include <cstdint>

namespace korvi::event_loop {

// Process-wide: returns the counter's value and adds one (the first value is 2).
// Loop-local classes draw their registry ids from it.
std::int32_t nextSequenceId();

// An object that exists once per loop (per entry of a thread's delegate stack),
// made on first use by loopLocal and destroyed when the entry is popped. A class
// draws its id once, at load, from nextSequenceId() and exposes it as kTypeId.
class LoopLocal {
public:
    LoopLocal() = default;
    LoopLocal(LoopLocal const&) = delete;
    LoopLocal& operator=(LoopLocal const&) = delete;
    virtual ~LoopLocal();

    virtual std::int32_t typeId() const = 0;
};

}  // namespace korvi::event_loop
