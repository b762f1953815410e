#pragma once

#include <QString>
#include <QStringList>

// The data folder and the stores in it hold the user's e-mail, enciphered
// password, token and results: the folder is the user's alone (0700), each file
// too (0600). What an older version left open to others is closed to them on the
// way; the owner's own rights are left as they are.

// Creates `path` and its parents when missing, then makes `path` private; false
// when it cannot be created.
bool makePrivateFolder(QString const& path);
// Creates `path` empty when missing (an empty file is a new SQLite database),
// then makes it private; its content is never touched. False when it can neither
// be created nor tightened.
bool makePrivateFile(QString const& path);
// A file can be created and written in `folder`: false when it is read-only or full.
bool canWriteIn(QString const& folder);
// The first of `folder` and the entries `names` in it that exists and belongs
// to another user (links followed): a folder or store that is a link into
// another user's files. Empty when each is this user's own or missing.
QString foreignOwnedEntry(QString const& folder, QStringList const& names);
