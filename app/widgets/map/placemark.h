// The pin that marks a location: the history map places one per result (a click
// opens the result's card), the location choice page one that the user drags.
#pragma once

#include <QPointer>

#include "widgets/map/qgv_image.h"

class QGVMap;

// The history cell a pin opens (the history page's cells).
class PlacemarkCard {
public:
    virtual ~PlacemarkCard() = default;
    virtual void openAndReveal() = 0;
};

// The page told when the user starts dragging its pin (the location choice page).
class PlacemarkOwner {
public:
    virtual ~PlacemarkOwner() = default;
    virtual void beginMarkerDrag() = 0;
};

class Placemark : public QGVImage {
    Q_OBJECT

public:
    Placemark(QGV::GeoPos const& position, PlacemarkCard* card);

    void setMapAndOwner(QGVMap* map, PlacemarkOwner* owner);
    bool isDragging() const { return m_dragging; }

    QTransform projTransform() const override;
    void projOnFlags() override;
    void projOnMouseClick(QPointF const& projPos) override;

protected:
    // The pin family shares these: a 25 x 35 pin scaled to `size` with its tip on the position.
    Placemark(QGV::GeoPos const& position, PlacemarkCard* card, QSize size, QPoint anchor);
    // Nearly transparent, dragging, closed hand, and the map stops panning.
    void startDrag();

    PlacemarkCard* m_card;
    QPointer<QGVMap> m_map;
    PlacemarkOwner* m_owner = nullptr;
    bool m_dragging = false;
};

// A small server pin; a click without a card drags it, the owner untold.
class Servermark : public Placemark {
    Q_OBJECT

public:
    Servermark(QGV::GeoPos const& position, PlacemarkCard* card);

    void projOnMouseClick(QPointF const& projPos) override;
};
