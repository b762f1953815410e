#pragma once

#include <QString>
#include <cstdint>

#include "base/history_store.h"

// The folders one migration works on: home + ".local/share/Korvi/" and the old
// home + ".local/share/KorviGui/", each ending in "/".
struct MigrationFolders {
    QString data;
    QString old;
};

MigrationFolders migrationFolders(QString const& home);

// Carries the files of earlier layouts over, repairs old history rows, writes the
// running version's marker; on a downgrade resets the settings once.
void migrateDataFolder(MigrationFolders const& folders, HistoryDatabase const* history);
void migrateFromVersion(MigrationFolders const& folders, HistoryDatabase const* history, std::uint64_t previous,
                        std::uint64_t current);
// Completes the members every history row is read with, 500 rows at a time.
void repairHistoryRows(HistoryDatabase const& history);
