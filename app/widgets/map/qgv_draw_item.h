// An item that draws itself on the map through one graphics item of the map's scene.
// Items flagged IgnoreScale keep their pixel size at every scale: they are drawn in
// pixels around their anchor, which sits on their projected position.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <memory>

#include "widgets/map/qgv.h"
#include "widgets/map/qgv_item.h"

class QPainter;
class QGraphicsItem;

class QGVDrawItem : public QGVItem {
    Q_OBJECT

public:
    explicit QGVDrawItem(QGVItem* parent = nullptr);
    ~QGVDrawItem() override;

    void setFlags(QGV::ItemFlags flags);
    void setFlag(QGV::ItemFlag flag, bool on = true);
    bool isFlag(QGV::ItemFlag flag) const { return m_flags.testFlag(flag); }
    QGV::ItemFlags getFlags() const { return m_flags; }

    void setOpacity(double opacity);
    double getOpacity() const;

    // Geometry or appearance changed: lay out and draw again.
    void refresh();
    void repaint();

    // Where the item's own coordinates land: the anchor point in the item's own
    // coordinates, and the projected position it sits on.
    virtual QPointF projAnchor() const { return {}; }
    virtual QPointF projPosition() const { return {}; }
    // The item's extent and drawing in its own coordinates (pixels for IgnoreScale
    // items, projected metres otherwise).
    virtual QRectF projShape() const = 0;
    virtual void projPaint(QPainter* painter) = 0;
    // An extra transform in the item's own coordinates, applied while drawing.
    virtual QTransform projTransform() const { return {}; }
    // Called after every change of the flags, the highlight included.
    virtual void projOnFlags() {}
    // A left-button press on a Clickable item, at that projected point.
    virtual void projOnMouseClick(QPointF const& projPos);

    // Scale by `factor` about `anchor`, in the item's own coordinates.
    static QTransform createTransfromScale(QPointF const& anchor, double factor);

    // The scene item drawing this one while it is on a map; null otherwise.
    QGraphicsItem* graphicsItem() const;

protected:
    void onProjection(QGVMap* map) override;
    void onClean() override;

private:
    class Proxy;
    void applyGeometry();

    QGV::ItemFlags m_flags;
    double m_opacity = 1.0;
    std::unique_ptr<Proxy> m_proxy;
};
