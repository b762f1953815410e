// A layer of XYZ tiles following the camera: at the zoom level of the scale it asks
// for the visible tiles it lacks, cancels what left the view, and drops the tiles of
// other levels once the visible ones have all arrived.
#pragma once

#include <QImage>
#include <map>
#include <set>

#include "widgets/map/qgv.h"
#include "widgets/map/qgv_item.h"

class QGVDrawItem;

class QGVLayerTiles : public QGVLayer {
    Q_OBJECT

public:
    explicit QGVLayerTiles(QGVItem* parent = nullptr);

    int minZoomlevel() const { return m_minZoom; }
    int maxZoomlevel() const { return m_maxZoom; }
    void setZoomlevels(int minZoom, int maxZoom);

    // Tiles shown or awaited at this moment.
    std::set<QGV::GeoTilePos> shownTiles() const;
    std::set<QGV::GeoTilePos> const& pendingTiles() const { return m_pending; }

protected:
    // Starts fetching a tile; the answer comes back through onTile or onTileFailed.
    virtual void request(QGV::GeoTilePos const& tilePos) = 0;
    virtual void cancel(QGV::GeoTilePos const& tilePos) = 0;
    void onTile(QGV::GeoTilePos const& tilePos, QImage const& image);
    void onTileFailed(QGV::GeoTilePos const& tilePos);

    void onCamera(QRectF const& visibleProj, double scale) override;
    void onClean() override;

private:
    void dropOtherLevels();

    int m_minZoom = 0;
    int m_maxZoom = 19;
    int m_zoom = -1;
    std::set<QGV::GeoTilePos> m_needed;
    std::set<QGV::GeoTilePos> m_pending;
    std::map<QGV::GeoTilePos, QGVDrawItem*> m_tiles;
};
