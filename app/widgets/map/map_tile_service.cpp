#include "widgets/map/map_tile_service.h"

#include <QtGlobal>

namespace {

QString settingOr(char const* name, char const* fallback) {
    QString const value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

}  // namespace

QString MapTileService::urlTemplate() const {
    return "https://" + host + "/ArcGIS/rest/services/World_Topo_Map/MapServer/tile/${z}/${y}/${x}";
}

MapTileService mapTileService() {
    return {settingOr("KORVI_MAP_TILE_HOST", KORVI_MAP_TILE_HOST), settingOr("KORVI_MAP_REFERER", KORVI_MAP_REFERER)};
}
