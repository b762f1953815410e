#pragma once

#include <QUrl>

// The measurement service's page for people who would host a server: its base
// address is a setting (KORVI_SITE_BASE, the application web host by default).
QUrl hostServerUrl();
