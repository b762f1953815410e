#pragma once

#include <QWidget>

// The single-instance widgets the main window, the controller and the pages use
// to reach each other. An entry reads null while its widget does not exist: it
// is cleared when the widget is removed and, being guarded, when it is deleted.
enum class RegistryEntry {
    MainWindow,
    FrontOfAll,
    HardwareInfos,
    CoosTooltip,
    RootMenuBottom,
    RootMenuTop,
    RootMenus,
    PageSpeedTest,
    PageBrowseTest,
    PageStreamingTest,
    ResultsFull,
    PageHistory,
    PageUser,
    PageAccount,
    PageContact,
    PageInfo,
    PageParameters,
    PageResults,
    PageCoosChoice,
    PageServersList,
    NoBorderWindow,
    NoBorder3D,
};

namespace PageRegistry {

QWidget* widget(RegistryEntry entry);
template <typename T>
T* find(RegistryEntry entry) {
    return qobject_cast<T*>(widget(entry));
}
// The entry's widget as one of the parts it answers (part_hosts/window_part_hosts.h);
// null when the entry is absent or does not answer that part.
template <typename Host>
Host* host(RegistryEntry entry) {
    return dynamic_cast<Host*>(widget(entry));
}
void registerWidget(RegistryEntry entry, QWidget* widget);
// Hides the widget, forgets it at once and deletes it when control returns to
// the event loop, so a page may remove itself from inside its own handler.
void remove(RegistryEntry entry);

// The side menu's y position, computed once by the main window.
int rootMenuTop();
void setRootMenuTop(int y);
// The location choice page is open.
bool coosChoiceOpen();
void setCoosChoiceOpen(bool open);

}  // namespace PageRegistry
