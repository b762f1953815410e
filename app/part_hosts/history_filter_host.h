// What the top bar's history tabs ask of the history page: the kind of test
// its list shows, and whether it is still filling that list. The page
// implements it and is reached through the page registry.
#pragma once

class HistoryFilterHost {
public:
    virtual ~HistoryFilterHost() = default;
    // 40 full, 10 speed, 20 browse, 30 stream.
    virtual void setTypeFilter(int historyKind) = 0;
    virtual bool isFilling() const = 0;
};
