// A map on a graphics view: items in projected metres, a camera (centre and scale,
// view pixels per projected metre), panning by drag, zoom by wheel, hover highlight
// and clicks delivered to the items, and widgets laid over the map.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <vector>

#include "widgets/map/qgv.h"

class QGraphicsScene;
class QGraphicsView;
class QGVItem;
class QGVDrawItem;
class QGVWidget;

class QGVMap : public QWidget {
    Q_OBJECT

public:
    explicit QGVMap(QWidget* parent = nullptr);
    ~QGVMap() override;

    QGraphicsScene* scene() const { return m_scene; }
    QGraphicsView* geoView() const;

    // The map owns added items and widgets.
    void addItem(QGVItem* item);
    void removeItem(QGVItem* item);
    QGVItem* rootItem() const { return m_root.get(); }
    void addWidget(QGVWidget* widget);
    void removeWidget(QGVWidget* widget);

    void setMouseAction(QGV::MouseAction action, bool enabled = true);
    bool isMouseAction(QGV::MouseAction action) const { return m_actions.testFlag(action); }

    void setScaleLimits(double minScale, double maxScale);
    double getScale() const { return m_scale; }
    QPointF getCenter() const { return m_center; }
    // Fits the rectangle into the view, centred.
    void cameraTo(QGV::GeoRect const& rect);
    void cameraTo(QPointF const& projCenter, double scale);
    // One zoom step about the view's centre (factor > 1 zooms in).
    void scaleBy(double factor);

    QGV::MapState getState() const { return m_state; }
    QRectF projVisibleRect() const;
    QPointF mapToProj(QPointF const& viewPos) const;
    QPointF mapFromProj(QPointF const& projPos) const;

signals:
    void stateChanged(QGV::MapState state);
    void cameraChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class View;
    friend class View;

    void applyCamera();
    void setState(QGV::MapState state);
    QGVDrawItem* topItemAt(QPoint viewPos, QGV::ItemFlag flag) const;
    void updateHighlight(QPoint viewPos);
    void onPress(QMouseEvent* event);
    void onMove(QMouseEvent* event);
    void onRelease(QMouseEvent* event);
    void onWheel(QWheelEvent* event);
    void onLeave();

    QGraphicsScene* m_scene;
    View* m_view;
    std::unique_ptr<QGVItem> m_root;
    std::vector<QGVWidget*> m_widgets;
    QGV::MouseActions m_actions = QGV::MouseAction::Move | QGV::MouseAction::ZoomWheel;
    QGV::MapState m_state = QGV::MapState::Idle;
    double m_scale = 1.0;
    double m_minScale = 1e-9;
    double m_maxScale = 1e3;
    QPointF m_center;
    QPointer<QGVDrawItem> m_highlighted;
    bool m_panning = false;
    QPointF m_lastPos;
};
