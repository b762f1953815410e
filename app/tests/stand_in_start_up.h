// What a window with the real engine needs for its start-up sequence to run
// against the stand-in, and to end at the start page.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include "api/engine.h"
#include "base/settings_store.h"
#include "base/tls_trust.h"
#include "testbed/fixture/probe_hosts.h"
#include "testbed/fixture/testbed_process.h"
#include "window/main_window.h"

// Sends the engine's and the account client's requests and the connectivity
// probe to the stand-in, whose CA both then trust. Returns the number of CA
// certificates Qt Network trusts besides the system's: 0 means the account
// client would refuse the stand-in.
inline int pointStartUpAtStandIn(korvi::testbed::TestbedProcess const& standIn) {
    standIn.trustCa();
    int const trusted = trustCaFileFromEnvironment();
    standIn.setEngineSettings();
    qputenv("KORVI_CONNECTIVITY_PROBE_HOST", QByteArray::fromStdString(korvi::testbed::acceptingProbeHost(standIn)));
    return trusted;
}

// Stores, in the data folder a window is about to open, the consent to the
// stand-in's current terms, as left by a run before: the start-up asks for none.
inline void storeStandInConsent(QString const& dataPath) {
    QDir().mkpath(dataPath);
    writeUserValue(UserTable(dataPath).database(), QStringLiteral("GDPR"), QStringLiteral("3"));
}

// The start-up sequence has ended: the start page showed, and may have handed
// over to the preferred test's page already.
inline bool startUpEnded(MainWindow const& window) {
    return window.currentPage() == MainWindow::StartPage || window.previousPage() == MainWindow::StartPage;
}

// The engine knows the public address the stand-in told it: the tests' configurations,
// which the stand-in checks against it, can be asked for.
inline bool publicIpv4Known() {
    auto const ip = korvi::Engine::getInstance().network().ipV4();
    return ip && !ip->address().empty();
}
