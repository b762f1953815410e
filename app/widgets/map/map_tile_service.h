// Where the maps' topographic tiles come from: the tile service's host ("host" or
// "host:port", reached over HTTPS) and the referring page the requests name. Build
// defaults point at the stand-in; KORVI_MAP_TILE_HOST and KORVI_MAP_REFERER override them.
#pragma once

#include <QString>

struct MapTileService {
    QString host;
    QString referer;

    // The tile layer's URL template for this host.
    QString urlTemplate() const;
};

MapTileService mapTileService();
