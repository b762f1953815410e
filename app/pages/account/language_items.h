// The language list of the parameters page: the installed catalogues by name.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The names of the installed codes, sorted by name then code in UTF-16 order;
// a code missing from the name table gives an empty name.
QStringList languageItemNames(QStringList const& installedCodes, QHash<QString, QString> const& names);
// The first installed code, in file order, whose name is `name`; empty when none.
QString languageCodeOfName(QStringList const& installedCodes, QHash<QString, QString> const& names,
                           QString const& name);
