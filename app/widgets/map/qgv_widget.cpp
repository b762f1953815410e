#include "widgets/map/qgv_widget.h"

#include "widgets/map/qgv_map.h"

QGVWidget::QGVWidget(QWidget* parent) : QWidget(parent) {}

void QGVWidget::setAnchor(QPoint offset, Qt::Edges edges) {
    m_offset = offset;
    m_edges = edges;
    anchor();
}

void QGVWidget::anchor() {
    if (!m_map) {
        return;
    }
    int const x = m_edges.testFlag(Qt::RightEdge) ? m_map->width() - width() - m_offset.x() : m_offset.x();
    int const y = m_edges.testFlag(Qt::BottomEdge) ? m_map->height() - height() - m_offset.y() : m_offset.y();
    move(x, y);
}
