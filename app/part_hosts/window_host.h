// The main window as the pages, bars and menus hold it: a plain widget, from
// which each asks the one role it needs. Null when there is no window or the
// window does not answer that role, so callers guard as for a missing window.
#pragma once

class QObject;

template <typename Host>
Host* windowHost(QObject* window) {
    return dynamic_cast<Host*>(window);
}
