// The addresses the share view opens in the desktop's browser.
#pragma once

#include <QString>
#include <QUrl>

// The service's address as the browser may open it; an empty URL for anything
// but a web page.
QUrl browserUrl(QString const& text);

// The social network's share dialog for `resultAddress`: the address, a random
// figure that is the same on every share, and the interface language travel
// percent-encoded in the dialog's "href"; closing it lands on the product's
// "/result/fbclose" page.
QUrl facebookShareUrl(QString const& resultAddress, QString const& language);
