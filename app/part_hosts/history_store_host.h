// What the history page's module asks of the main window: the history store it
// opened over the data folder. The main window implements it.
#pragma once

#include "base/history_store.h"

class HistoryStoreHost {
public:
    virtual ~HistoryStoreHost() = default;
    // Null while no store is open.
    virtual HistoryDatabase const* historyDatabase() const = 0;
};
