// The account page as the account tests reach it.
#pragma once

#include <QLineEdit>
#include <QList>
#include <QStringList>

#include "base/page_registry.h"
#include "pages/account/page_account.h"

inline PageAccount* accountPage() {
    return PageRegistry::find<PageAccount>(RegistryEntry::PageAccount);
}

// The names of the fields the page makes blink, in its order.
inline QStringList blinkingNames(QList<QLineEdit*> const& fields) {
    QStringList names;
    for (QLineEdit const* field : fields)
        names << field->objectName();
    return names;
}
