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

// The first of the data folder, the old folder and the files in each that the
// program reads, moves or writes that exists and belongs to another user (links
// followed). Empty when each is this user's own or missing.
QString foreignOwnedStore(MigrationFolders const& folders);
// `path` is the old folder or lies in it.
bool inOldFolder(MigrationFolders const& folders, QString const& path);

// Carries the files of earlier layouts over, repairs old history rows, writes the
// running version's marker; on a downgrade resets the settings once.
void migrateDataFolder(MigrationFolders const& folders, HistoryDatabase const* history);
void migrateFromVersion(MigrationFolders const& folders, HistoryDatabase const* history, std::uint64_t previous,
                        std::uint64_t current);
// Completes the members every history row is read with, 500 rows at a time.
void repairHistoryRows(HistoryDatabase const& history);
