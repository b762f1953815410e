// The application web host that serves the legal and about pages ("host" or
// "host:port", reached over HTTPS). The build default points at the stand-in;
// KORVI_APP_WEB_HOST overrides it at run time.
#pragma once

#include <QString>
#include <QUrl>

QString appWebHost();
// The host's address for `pathAndQuery` ("/eula?lang=en..."), always HTTPS.
QUrl appWebUrl(QString const& pathAndQuery);
