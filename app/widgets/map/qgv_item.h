// The tree of things shown on a map: an item belongs to a parent item (a layer, or
// the map's root) and learns when it joins or leaves a map and when the camera moves.
// On a map each item has a node in the scene under its parent's node, so an item
// draws above its earlier siblings and everything in them, whenever it was drawn.
#pragma once

#include <QObject>
#include <QRectF>
#include <memory>
#include <vector>

class QGraphicsItem;
class QGraphicsScene;
class QGVMap;

class QGVItem : public QObject {
    Q_OBJECT

public:
    explicit QGVItem(QGVItem* parent = nullptr);
    ~QGVItem() override;

    QGVItem* getParent() const { return m_parent; }
    QGVMap* getMap() const { return m_map; }
    std::vector<QGVItem*> const& children() const { return m_children; }

    // Takes ownership of the child.
    void addItem(QGVItem* item);
    // Deletes the child.
    void removeItem(QGVItem* item);
    void deleteItems();

    // Stacking among siblings: higher above, later above earlier at the same value.
    void setZValue(double z);
    double getZValue() const { return m_z; }

    // The item's node in the map's scene while it is on a map; null otherwise.
    QGraphicsItem* graphicsNode() const { return m_node.get(); }

protected:
    virtual void onProjection(QGVMap* map);
    virtual void onClean();
    // The visible projected area or the scale changed.
    virtual void onCamera(QRectF const& visibleProj, double scale);

private:
    friend class QGVMap;
    // The map hands over its scene, which the root item's node joins.
    void attach(QGVMap* map, QGraphicsScene* scene);
    void detach();
    void cameraChanged(QRectF const& visibleProj, double scale);

    QGVItem* m_parent = nullptr;
    QGVMap* m_map = nullptr;
    std::vector<QGVItem*> m_children;
    double m_z = 0.0;
    std::unique_ptr<QGraphicsItem> m_node;
};

// A named group of items, drawn in the order the map received them.
class QGVLayer : public QGVItem {
    Q_OBJECT

public:
    explicit QGVLayer(QString name = {}, QGVItem* parent = nullptr);
    QString getName() const { return m_name; }

private:
    QString m_name;
};
