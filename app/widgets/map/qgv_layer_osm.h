// An online tile layer whose tile addresses fill a URL template's ${z}, ${x} and ${y}.
#pragma once

#include "widgets/map/qgv_layer_tiles_online.h"

class QGVLayerOSM : public QGVLayerTilesOnline {
    Q_OBJECT

public:
    QGVLayerOSM(QString urlTemplate, QString referer, QGVItem* parent = nullptr);

protected:
    QString tilePosToUrl(QGV::GeoTilePos const& tilePos) const override;

private:
    QString m_urlTemplate;
};
