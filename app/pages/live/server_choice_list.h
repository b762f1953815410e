// The server list the speed page lays over itself while the user picks a pool.
// The server choice pages provide it through the builder; without one the page
// still asks the engine for the pools and shows its loading overlay.
#pragma once

#include <functional>

#include "part_hosts/pool_list_host.h"

class ControllerRoles;
class QWidget;

class ServerChoiceList : public PoolListHost {
public:
    // Stops the list's work and empties it before the page deletes it.
    virtual void clear() = 0;
    // The list's widget, a child of the zone it was built in.
    virtual QWidget* widget() = 0;
};

// Builds the list into `zone`; the zone owns the widget.
using ServerChoiceListBuilder =
    std::function<ServerChoiceList*(QWidget* zone, QWidget* mainWindow, ControllerRoles* controller)>;
void setServerChoiceListBuilder(ServerChoiceListBuilder builder);
ServerChoiceListBuilder const& serverChoiceListBuilder();
