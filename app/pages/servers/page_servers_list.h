#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "model/core/info_pool.h"
#include "pages/live/server_choice_list.h"
#include "pages/servers/compact_list_server.h"
#include "pages/servers/pool_highlight_host.h"
#include "part_hosts/window_part_hosts.h"
#include "widgets/globe/gl_sphere.h"
#include "widgets/server_list_host.h"

class BarPanelsHost;
class ControllerRoles;
class NoBorder3D;
class PoolCellView;
class PoolListModel;
class PoolListView;
class QLabel;
class QLineEdit;
class QTimer;
class ServerWindowHost;

// What the list and its 3-D window ask of the main window; both null without
// one (a list measured on its own).
struct ServerListHosts {
    ServerWindowHost* serverWindow = nullptr;
    BarPanelsHost* panels = nullptr;
};

// The page on which the user picks the measurement server pool of the speed
// test: a legend, a filter, the automatic entry and one row per pool on the
// right; the description and, once the pools are in, the frameless 3-D window
// of the globe over the left half.
class PageServersList : public QWidget,
                        public ServerChoiceList,
                        public ServerListHost,
                        public ServerGlobeHost,
                        public FloatingAreaHost,
                        public PoolHighlightHost {
    Q_OBJECT

public:
    static constexpr int kCompactListMax = 10;
    static constexpr int kRingDelayMs = 500;
    static constexpr int kFilterDelayMs = 1000;

    PageServersList(QWidget* parent, QWidget* mainWindow, ServerListHosts hosts, ControllerRoles* controller);
    ~PageServersList() override;

    // ServerChoiceList
    void setPools(QList<korvi::InfoPool> const& pools) override;
    void setLoading(bool on) override;
    void fillList() override;
    void setMessage(QString const& text) override;
    void rebuild() override;
    void clear() override;
    QWidget* widget() override { return this; }

    // ServerListHost
    QWidget* pageWidget() override { return this; }
    void showCompactList(bool show, int x, int y, bool rebuild, QList<korvi::InfoPool> const& pools) override;

    // ServerGlobeHost
    QLabel* globeArea() const override { return m_globeArea; }
    // FloatingAreaHost
    void placeFloatingWindow(QWidget* window) override;

    int rowCount() const override;
    bool loading() const { return m_loading; }
    QList<korvi::InfoPool> const& pools() const { return m_pools; }
    void highlightPool(int row) override;
    void stopRingTimer() override;
    void updateGlobe();
    void deleteGlobe();
    GLsphere* globe() const { return m_globe; }
    CompactListServer* compactList() const { return m_compactList; }

public slots:
    void filterMe();
    void filterChange(QString const& text);
    void temporizeRing();
    void getFAI(bool = false);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildForm();
    bool nameMatches(int row, QString const& filter) const;
    // Hides the rows from `first` on whose pool the filter text leaves out.
    void filterRowsFrom(int first);
    void chooseRow(int row);

    QWidget* m_mainWindow;
    ServerListHosts m_hosts;
    ControllerRoles* m_controller;
    QList<korvi::InfoPool> m_pools;
    PoolListModel* m_rows = nullptr;
    QPointer<GLsphere> m_globe;
    QPointer<CompactListServer> m_compactList;
    int m_cellWidth = 0;
    int m_hoveredIndex = -1;
    // Each page its own: a page closing must not end the loading of the next.
    bool m_loading = false;
    QTimer* m_ringTimer = nullptr;
    QTimer* m_filterTimer = nullptr;

    QLineEdit* m_filter = nullptr;
    QLabel* m_filterLoading = nullptr;
    PoolCellView* m_auto = nullptr;
    PoolListView* m_list = nullptr;
    QWidget* m_popup = nullptr;
    QLabel* m_globeArea = nullptr;
    QWidget* m_loadingZone = nullptr;
    QLabel* m_loadingText = nullptr;
};
