// What the main window asks of the shown history page once the controller has
// erased results: its ticked cells go. The page implements it and is reached
// through the page registry.
#pragma once

class HistoryPageHost {
public:
    virtual ~HistoryPageHost() = default;
    virtual void removeCheckedCells() = 0;
};
