// The server list the speed page lays over itself while the user picks a pool,
// as the controller's pool events fill it.
#pragma once

#include <QList>

#include "model/core/info_pool.h"

class QString;

class PoolListHost {
public:
    virtual ~PoolListHost() = default;
    virtual void setPools(QList<korvi::InfoPool> const& pools) = 0;
    virtual void setLoading(bool loading) = 0;
    virtual void fillList() = 0;
    virtual void setMessage(QString const& text) = 0;
    virtual void rebuild() = 0;
    // The rows it shows; a list drawn with rows stays usable when the network goes.
    virtual int rowCount() const = 0;
};
