#pragma once

#include <QString>

// True when `path` exists but cannot be read as an SQLite database. The stores
// leave such a file as it is rather than start it afresh over the user's data.
bool isUnreadableStore(QString const& path);
