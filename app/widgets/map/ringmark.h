// A cyan ring on a 2-D map, brighter while hovered.
#pragma once

#include "widgets/map/qgv_image.h"

class Ringmark : public QGVImage {
    Q_OBJECT

public:
    Ringmark(QGV::GeoPos const& position, double radius);

    QTransform projTransform() const override;
    void projOnFlags() override;
};
