// Stored results for the history page's tests, made from the service's history
// records, and history.db files that hold them.
#pragma once

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "api/engine.h"
#include "base/history_store.h"

// A located full result; `changes` replaces keys of the record, null removes one.
korvi::TestResult historyResult(nlohmann::json const& changes = nlohmann::json::object());

// A history.db in a folder of its own, filled with the results, newest first
// when each result's start date is older than the one before.
class HistoryFixture {
public:
    explicit HistoryFixture(std::vector<korvi::TestResult> const& results);
    HistoryDatabase const* store() const { return &*m_db; }
    int rowCount() const;

private:
    QTemporaryDir m_folder;
    std::optional<HistoryDatabase> m_db;
};

// n results of the kind ("full", "speed", "browse", "streaming"), one an hour
// apart, ids from `firstId` on.
std::vector<korvi::TestResult> historyResults(char const* type, int n, int firstId);
