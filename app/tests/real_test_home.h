// The home a window that runs real tests against the stand-in starts from.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include "pages/live/tests/private_network.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/stand_in_start_up.h"
#include "tests/web_engine_trust.h"

// Makes `home` the HOME whose NSS database trusts the stand-in's CA, for the
// engine's browser; sends the route check to resolvers beyond the private link;
// stores the consent to the stand-in's terms in its "data/" folder. Returns the
// failing step's output, or an empty text.
inline QString prepareRealTestHome(korvi::testbed::TestbedProcess const& standIn, QString const& home) {
    qputenv("HOME", home.toUtf8());
    QString const untrusted = trustCaInNssDatabase(home, QString::fromStdString(standIn.caFile()));
    if (!untrusted.isEmpty())
        return untrusted;
    qputenv("KORVI_ROUTE_RESOLVER_IPV4", kPrivateResolverIpv4);
    qputenv("KORVI_ROUTE_RESOLVER_IPV6", kPrivateResolverIpv6);
    storeStandInConsent(QDir(home).filePath(QStringLiteral("data/")));
    return {};
}
