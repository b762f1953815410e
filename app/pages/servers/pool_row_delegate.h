#pragma once

#include <QImage>
#include <QStyledItemDelegate>
#include <memory>

class PoolCellView;
class PoolListModel;
class PoolListView;

// Draws every row of the server list with one pool cell, as the cell itself
// looks, lit or not: no widget per row.
class PoolRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 35;

    PoolRowDelegate(PoolListView* view, PoolListModel const* model, int cellWidth);
    ~PoolRowDelegate() override;

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    PoolListView* m_view;
    PoolListModel const* m_model;
    int m_cellWidth;
    // Kept off the screen; a row is drawn by showing its pool in this cell.
    std::unique_ptr<PoolCellView> m_cell;
    mutable QImage m_picture;
};
