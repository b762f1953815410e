// The product's pages outside the program, opened in the desktop's browser.
// Their addresses are settings whose defaults point at the application web host.
#pragma once

#include <QUrl>

enum class OutsidePage { Facebook, Twitter, YouTube };

// The page's address: its KORVI_*_URL setting, else the web host's "/social/…".
QUrl outsidePageUrl(OutsidePage page);
// Hands the address to the desktop only when it is http or https; true when handed.
bool openOutsideUrl(QUrl const& url);
