#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/result/test_result.h"

// history.db: one row per finished test result, opened once and kept open.
using HistoryDatabase = QSqlDatabase;

struct HistoryRow {
    std::int64_t id = 0;
    nlohmann::json result;
};

// A write the store refused: its file, and the database's own reason.
struct HistoryWriteError {
    QString file;
    QString reason;
};
using HistoryWrite = std::expected<void, HistoryWriteError>;

std::optional<HistoryDatabase> openHistoryDatabase(QString const& path);
bool createHistoryTable(HistoryDatabase const& db);
bool historyResultExists(HistoryDatabase const& db, std::uint64_t resultId);
// The same result, its id and its start alike: a service that was set up afresh
// may give a new result an id an older row holds.
bool historyHoldsResult(HistoryDatabase const& db, korvi::TestResult const& result);
HistoryWrite insertHistoryResult(HistoryDatabase const& db, korvi::TestResult const& result);
HistoryWrite updateHistoryResult(HistoryDatabase const& db, korvi::TestResult const& result);
// Each result is tried; the first refusal, when any.
HistoryWrite saveHistoryResults(HistoryDatabase const& db, std::vector<korvi::TestResult> const& results);
void deleteHistoryResult(HistoryDatabase const& db, std::uint64_t resultId);
void deleteHistoryResults(HistoryDatabase const& db, std::vector<std::uint64_t> const& resultIds);
void deleteAllHistory(HistoryDatabase const& db);
// The ids of the newest 500 rows, the ones the user sees, newest first.
std::vector<std::uint64_t> listHistoryResultIds(HistoryDatabase const& db);
// The newest 500 results of `type`, newest first; rows that no longer parse are left out.
std::vector<korvi::TestResult> listHistoryResults(HistoryDatabase const& db, std::uint16_t type);
std::vector<HistoryRow> readHistoryRows(HistoryDatabase const& db, QString const& query, std::int64_t lowerId);
void updateHistoryRowResults(HistoryDatabase const& db, std::vector<HistoryRow> const& rows);
