// A picture on the map. With a pixel size and anchor (IgnoreScale) it keeps its size
// at every scale, its anchor on the geographic position; otherwise it covers a
// geographic rectangle.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include "widgets/map/qgv_draw_item.h"

class QGVImage : public QGVDrawItem {
    Q_OBJECT

public:
    explicit QGVImage(QGVItem* parent = nullptr);

    void setGeometry(QGV::GeoPos const& pos, QSize const& size, QPoint const& anchor);
    void setGeometry(QGV::GeoRect const& rect);
    void loadImage(QImage const& image);
    // A picture file or resource; a missing one leaves the item empty.
    void loadImage(QString const& path);

    QGV::GeoPos getGeoPos() const { return m_pos; }
    QImage const& getImage() const { return m_image; }
    QSize imageSize() const { return m_size; }

    QPointF projAnchor() const override;
    QPointF projPosition() const override;
    QRectF projShape() const override;
    void projPaint(QPainter* painter) override;

private:
    QGV::GeoPos m_pos;
    QRectF m_geoRectProj;
    QSize m_size;
    QPoint m_anchor;
    QImage m_image;
};
