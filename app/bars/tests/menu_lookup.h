// The window's menus and named children, as the menu tests reach them.
#pragma once

#include <QString>
#include <QWidget>

#include "bars/root_menu_top.h"
#include "bars/root_menus.h"
#include "base/page_registry.h"

inline RootMenuTop* topBar() {
    return PageRegistry::find<RootMenuTop>(RegistryEntry::RootMenuTop);
}

inline RootMenus* sideMenu() {
    return PageRegistry::find<RootMenus>(RegistryEntry::RootMenus);
}

// A missing child ends the test with its name rather than a null dereference.
template <typename T = QWidget>
T* child(QWidget* root, char const* name) {
    auto* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}
