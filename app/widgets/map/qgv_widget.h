// A widget laid over a map, kept at a fixed distance from the map's chosen edges.
#pragma once

#include <QPoint>
#include <QWidget>

class QGVMap;

class QGVWidget : public QWidget {
    Q_OBJECT

public:
    explicit QGVWidget(QWidget* parent = nullptr);

    // `offset` pixels from each of `edges` (left or right, top or bottom).
    void setAnchor(QPoint offset, Qt::Edges edges);
    QGVMap* getMap() const { return m_map; }

private:
    friend class QGVMap;
    void setMap(QGVMap* map) { m_map = map; }
    void anchor();

    QGVMap* m_map = nullptr;
    QPoint m_offset;
    Qt::Edges m_edges = Qt::LeftEdge | Qt::TopEdge;
};
