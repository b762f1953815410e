#include "pages/servers/pool_row_delegate.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

#include "pages/servers/pool_cell_view.h"
#include "pages/servers/pool_list_model.h"
#include "pages/servers/pool_list_view.h"

PoolRowDelegate::PoolRowDelegate(PoolListView* view, PoolListModel const* model, int cellWidth)
    : QStyledItemDelegate(view),
      m_view(view),
      m_model(model),
      m_cellWidth(cellWidth),
      m_cell(std::make_unique<PoolCellView>()) {
    // Shown, so that its layout places its parts, yet never on the screen.
    m_cell->setAttribute(Qt::WA_DontShowOnScreen);
    m_cell->show();
}

PoolRowDelegate::~PoolRowDelegate() = default;

void PoolRowDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const {
    korvi::InfoPool const* const pool = m_model->pool(index.row());
    if (!pool)
        return;
    m_cell->setPool(*pool, m_cellWidth);
    m_cell->setLit(m_view->isLit(index.row()));
    for (QLayout* layout : m_cell->findChildren<QLayout*>())
        layout->activate();
    // Drawn into a picture first: a widget drawn straight into the painter of a
    // view's picture lands off its place once the view's picture is offset.
    qreal const ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QSize const size = (QSizeF(m_cell->size()) * ratio).toSize();
    if (m_picture.size() != size) {
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
    }
    m_picture.fill(Qt::transparent);
    m_cell->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawImage(option.rect.topLeft(), m_picture);
}

QSize PoolRowDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const {
    return {0, kRowHeight};
}
