// What the map's server dots and the globe ask of the server list page: its compact
// list of a group of pools, shown next to the cursor or hidden.
#pragma once

#include <QList>

#include "model/core/info_pool.h"

class QWidget;

class ServerListHost {
public:
    virtual ~ServerListHost() = default;
    // The page's widget: cursor positions are mapped into it.
    virtual QWidget* pageWidget() = 0;
    virtual void showCompactList(bool show, int x, int y, bool rebuild, QList<korvi::InfoPool> const& pools) = 0;
};
