// What the controller asks of whoever holds the history store: a finished test's
// result kept in it. The main window, which opens the store, implements it.
#pragma once

#include "base/history_store.h"
#include "model/result/test_result.h"

class ResultStoreHost {
public:
    virtual ~ResultStoreHost() = default;
    // Keeps a result that passed and has the id the service gave it, unless the store
    // holds it already; one that is not to be kept is no error. An error when the store
    // refused it, or when there is no store to keep it in.
    virtual HistoryWrite keepResult(korvi::TestResult const& result) = 0;
};
