// What a window's start-up sequence needs to run to its end against the stand-in.
#pragma once

#include <QDir>
#include <QString>

#include "shell/settings_store.h"
#include "testbed/fixture/probe_hosts.h"
#include "testbed/fixture/testbed_process.h"

// The connectivity probe aimed at one of the stand-in's listeners (the build's
// default is a fixed port where no stand-in may be listening, so the program
// would find itself offline), and the terms accepted in `dataPath` as on a run
// before, so that no consent is asked: the sequence ends at the start page,
// which moves on to the preferred test's page.
inline void prepareStandInStartUp(korvi::testbed::TestbedProcess const& standIn, QString const& dataPath) {
    qputenv("KORVI_CONNECTIVITY_PROBE_HOST", QByteArray::fromStdString(korvi::testbed::acceptingProbeHost(standIn)));
    QDir().mkpath(dataPath);
    writeUserValue(UserTable(dataPath).database(), QStringLiteral("GDPR"), QStringLiteral("3"));
}
