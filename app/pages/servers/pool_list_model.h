#pragma once

#include <QAbstractListModel>
#include <QList>

#include "model/core/info_pool.h"

// The rows of the server list over the page's own pools: row i is pool i. The
// page says how many rows there are; nothing is kept per row.
class PoolListModel : public QAbstractListModel {
    Q_OBJECT

public:
    PoolListModel(QList<korvi::InfoPool> const& pools, QObject* parent);

    int rowCount(QModelIndex const& parent = {}) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // Null for a row without a pool.
    korvi::InfoPool const* pool(int row) const;
    // Rows up to `count`, appended or dropped from the end.
    void setRows(int count);
    // The pools were replaced: the rows show the new ones.
    void poolsReplaced();

private:
    QList<korvi::InfoPool> const& m_pools;
    int m_rows = 0;
};
