// What a pool's row asks of the server list it is shown in while the pointer
// is over it: the pool's ring on the globe. The list implements it.
#pragma once

class PoolHighlightHost {
public:
    virtual ~PoolHighlightHost() = default;
    virtual void highlightPool(int row) = 0;
    virtual void stopRingTimer() = 0;
};
