// The tree of things shown on a map: an item belongs to a parent item (a layer, or
// the map's root) and learns when it joins or leaves a map and when the camera moves.
#pragma once

#include <QObject>
#include <QRectF>

#include <vector>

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

    // Stacking: the parent's effective z plus this one's; later siblings draw above.
    void setZValue(double z);
    double effectiveZValue() const;

protected:
    virtual void onProjection(QGVMap* map);
    virtual void onClean();
    // The visible projected area or the scale changed.
    virtual void onCamera(QRectF const& visibleProj, double scale);
    virtual void onZValue() {}

private:
    friend class QGVMap;
    void attach(QGVMap* map);
    void detach();
    void cameraChanged(QRectF const& visibleProj, double scale);
    void zValueChanged();

    QGVItem* m_parent = nullptr;
    QGVMap* m_map = nullptr;
    std::vector<QGVItem*> m_children;
    double m_z = 0.0;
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
