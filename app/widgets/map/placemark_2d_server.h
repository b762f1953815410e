// A server dot on a 2-D map; hovering it shows the server list page's compact list
// of its pools next to the cursor.
#pragma once

#include <QList>

#include "model/core/info_pool.h"
#include "widgets/map/qgv_image.h"

class ServerListHost;

class Placemark2DServer : public QGVImage {
    Q_OBJECT

public:
    Placemark2DServer(QGV::GeoPos const& position, bool green, bool blue);

    // Keeps copies of the pools: the engine's own records may go.
    void setPools(ServerListHost* page, QList<korvi::InfoPool> const& pools);

    QTransform projTransform() const override;
    void projOnFlags() override;

protected:
    // Where the pointer is on the screen: the list opens next to it.
    virtual QPoint globalCursorPos() const;

private:
    ServerListHost* m_page = nullptr;
    QList<korvi::InfoPool> m_pools;
    bool m_hovered = false;
    int m_lastY = 0;
};
