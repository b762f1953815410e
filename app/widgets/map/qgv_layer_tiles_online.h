// Tiles fetched over HTTP through the map module's network manager (and so through
// the disk cache the pages install with it).
#pragma once

#include <QMap>
#include <QString>

#include "widgets/map/qgv_layer_tiles.h"

class QNetworkReply;

class QGVLayerTilesOnline : public QGVLayerTiles {
    Q_OBJECT

public:
    // `referer` is the referring page every tile request names.
    explicit QGVLayerTilesOnline(QString referer, QGVItem* parent = nullptr);
    ~QGVLayerTilesOnline() override;

protected:
    virtual QString tilePosToUrl(QGV::GeoTilePos const& tilePos) const = 0;

    void request(QGV::GeoTilePos const& tilePos) override;
    void cancel(QGV::GeoTilePos const& tilePos) override;
    void onProjection(QGVMap* map) override;

private:
    void onReplyFinished(QNetworkReply* reply);
    void abortAll();

    QString m_referer;
    QMap<QGV::GeoTilePos, QNetworkReply*> mRequest;
};
