#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// What the running system must offer the program, checked before any Qt object exists.

// "2.35" style C library versions, compared number by number: 2.9 < 2.35 < 2.100.
int compareLibraryVersions(QString const& a, QString const& b);

struct SystemFacts {
    QString oldFlags;
    QString appDir;
    QString productType;
    QString productVersion;
};

Q_DECLARE_METATYPE(SystemFacts)

// The web engine's flags for this system.
QString webEngineFlags(SystemFacts const& facts);

// False when the C library is older than the one the program was built against;
// sets QTWEBENGINE_CHROMIUM_FLAGS otherwise.
bool checkRuntimeEnvironment();
