// The map module's shared vocabulary: geographic positions, spherical Web Mercator
// in projected metres (scene y grows southwards), states, mouse actions and item
// flags. "Scale" is view pixels per projected metre throughout.
#pragma once

#include <QFlags>
#include <QMetaType>
#include <QPointF>
#include <QRectF>

class QNetworkAccessManager;

namespace QGV {

struct GeoPos {
    double lat = 0.0;
    double lon = 0.0;
    friend bool operator==(GeoPos const&, GeoPos const&) = default;
};

// A geographic rectangle from its north-west and south-east corners.
struct GeoRect {
    GeoPos topLeft;
    GeoPos bottomRight;
};

// One XYZ tile: zoom level, column from the west, row from the north.
struct GeoTilePos {
    int zoom = 0;
    int x = 0;
    int y = 0;
    friend auto operator<=>(GeoTilePos const&, GeoTilePos const&) = default;
};

enum class MapState { Idle, Animation, Wheel, MovingMap, SelectionRect };

enum class MouseAction { Move = 0x1, ZoomWheel = 0x2 };
Q_DECLARE_FLAGS(MouseActions, MouseAction)

enum class ItemFlag {
    IgnoreScale = 0x1,
    IgnoreAzimuth = 0x2,
    Highlightable = 0x4,
    Highlighted = 0x8,
    Clickable = 0x10,
};
Q_DECLARE_FLAGS(ItemFlags, ItemFlag)

inline constexpr double kEarthRadius = 6378137.0;
// Half the projected world's side: the world spans -kHalfWorld..kHalfWorld both ways.
inline constexpr double kHalfWorld = 20037508.342789244;
inline constexpr double kMaxLatitude = 85.05112877980659;

QPointF geoToProj(GeoPos pos);
GeoPos projToGeo(QPointF proj);
QRectF geoToProj(GeoRect rect);
QRectF worldRect();

// Tile zoom level for a scale: round(17 + log2(scale)).
int scaleToZoom(double scale);
// The projected square a tile covers.
QRectF tileRect(GeoTilePos pos);

// The network manager every online tile layer asks through; the pages install one
// with their disk cache. Not owned.
void setNetworkManager(QNetworkAccessManager* manager);
QNetworkAccessManager* getNetworkManager();

// Debug lines of the map module (off by default).
void setPrintDebug(bool on);
bool isPrintDebug();

}  // namespace QGV

Q_DECLARE_OPERATORS_FOR_FLAGS(QGV::MouseActions)
Q_DECLARE_OPERATORS_FOR_FLAGS(QGV::ItemFlags)
Q_DECLARE_METATYPE(QGV::GeoTilePos)
Q_DECLARE_METATYPE(QGV::MapState)
