#pragma once

#include <QString>

// Whether the dotted version `offered` is newer than `running`, compared number
// by number, a missing number counting as 0: "2.15.11.1" is not newer than
// "2.15.11", "2.9" is older than "2.35".
bool isNewerVersion(QString const& offered, QString const& running);
