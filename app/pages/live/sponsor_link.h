#pragma once

#include <QString>
#include <QUrl>

// The hoster's page as the desktop may open it: only http and https addresses
// go to the browser; anything else the service sends is left alone.
inline bool opensInBrowser(QUrl const& url) {
    QString const scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
