// The window's overlay as tests look at it.
#pragma once

#include <QLabel>
#include <QString>

#include "base/page_registry.h"
#include "overlay/front_of_all.h"
#include "overlay/gdpr_ask.h"

inline FrontOfAll* overlay() {
    return PageRegistry::find<FrontOfAll>(RegistryEntry::FrontOfAll);
}

// The overlay's consent dialog; null until the overlay first shows it.
inline QWidget* overlayConsentDialog() {
    return overlay() ? overlay()->consentDialog() : nullptr;
}

// The overlay's message as shown in the window.
inline QString overlayText(QWidget const& window) {
    return window.findChild<QLabel*>(QStringLiteral("TXT_frontOfAll"))->text();
}
