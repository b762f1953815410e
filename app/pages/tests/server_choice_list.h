// The server list the speed page lays over itself while the user picks a pool.
// The server choice pages provide it through the builder; without one the page
// still asks the engine for the pools and shows its loading overlay.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "model/core/info_pool.h"

class ApplicationController;
class QWidget;

class ServerChoiceList {
public:
    virtual ~ServerChoiceList() = default;
    virtual void setPools(QList<korvi::InfoPool> const& pools) = 0;
    virtual void setLoading(bool loading) = 0;
    virtual void fillList() = 0;
    virtual void setMessage(QString const& text) = 0;
    virtual void rebuild() = 0;
    // Stops the list's work and empties it before the page deletes it.
    virtual void clear() = 0;
    // The list's widget, a child of the zone it was built in.
    virtual QWidget* widget() = 0;
    // The rows it shows; a list drawn with rows stays usable when the network goes.
    virtual int rowCount() const = 0;
};

// Builds the list into `zone`; the zone owns the widget.
using ServerChoiceListBuilder =
    std::function<ServerChoiceList*(QWidget* zone, QWidget* mainWindow, ApplicationController* controller)>;
void setServerChoiceListBuilder(ServerChoiceListBuilder builder);
ServerChoiceListBuilder const& serverChoiceListBuilder();
