// The history page: one test kind's stored results, newest first, built into
// the list in timed batches behind a loading veil, with a map marker per
// located result, the current open result's card on the map, and the erase of
// the ticked results through the controller.
#pragma once

#include <QListWidgetItem>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "api/engine.h"
#include "base/history_store.h"
#include "pages/history/cell_history.h"
#include "part_hosts/history_filter_host.h"
#include "part_hosts/history_page_host.h"
#include "widgets/map/qgv.h"

struct PageHistoryForm;
class QGVLayer;
class QGVLayerOSM;
class QNetworkAccessManager;
class QNetworkDiskCache;

// What the page needs of the program: the text context, the history store (none
// while it is not open), the erase of ticked results by the controller, and the
// end of the window's page transition.
struct HistoryPageServices {
    QObject* textContext = nullptr;
    std::function<HistoryDatabase const*()> historyStore;
    std::function<void(std::vector<std::uint64_t> const&)> eraseResults;
    std::function<void()> clearTransition;
};

class PageHistory : public QWidget, public HistoryFilterHost, public HistoryPageHost, public CellHistoryHost {
    Q_OBJECT

public:
    PageHistory(QWidget* parent, HistoryPageServices services);
    ~PageHistory() override;

    PageHistoryForm const& widgets() const { return *form; }
    int shownKind() const { return typeFilter; }
    std::vector<CellHistory*> cells() const;
    CellHistory* currentCell() const;
    QGVLayer* cardLayer() const { return descriptionLayer; }
    QGVLayer* markerLayer() const { return markersLayer; }
    QNetworkDiskCache* tileDiskCache() const { return tileCache; }
    // The rectangle the last fitting of the map asked the camera to show.
    QGV::GeoRect fittedView() const { return lastFit; }

    // HistoryFilterHost: 40 full, 10 speed, 20 browse, 30 stream.
    void setTypeFilter(int kind) override;
    bool isFilling() const override { return filling; }
    // HistoryPageHost: after the controller erased the ticked results.
    void removeCheckedCells() override;
    // CellHistoryHost.
    void openCell(QListWidgetItem* item, CellHistory* cell) override;
    void closeCell(QListWidgetItem* item) override;
    void scrollToCell(QListWidgetItem* item) override;
    int updateDeleteControls() override;

signals:
    // A batch of cells was added: `built` of the `total` results have their cell.
    void batchBuilt(int built, int total);
    // The list of the kind is complete (or skipped) and the loading zone gone.
    void filled();

public slots:
    void recenter();
    void recenter(bool);
    void checkAll(int state);
    void eraseThem(bool);
    void closeSure(bool);
    void openSure(bool);
    void refreshForMarkers();
    void temporizeListTraitment();
    void constructListWithTemporisation();
    void setIsFilled();
    void skipFill(bool);

private:
    void applyFontsAndStyles();
    void setUpMap();
    void readHistory();
    void setHeaderTexts();
    void rebuildMarkers();
    void restripeCells();
    // Says so when the list holds no cell.
    void showWhetherEmpty();
    void hideEraseControls();
    CellHistory* cellAt(int row) const;
    QString text(char const* key) const;

    bool filling = false;
    std::unique_ptr<PageHistoryForm> form;
    HistoryPageServices services;
    int typeFilter = 0;
    korvi::TestType testType = korvi::TestType::full;
    QList<QListWidgetItem*> openItems;
    int currentIndex = -1;
    std::vector<korvi::TestResult> results;
    bool rowParity = false;
    QNetworkAccessManager* networkManager = nullptr;
    QNetworkDiskCache* tileCache = nullptr;
    QGVLayer* descriptionLayer = nullptr;
    QGVLayer* markersLayer = nullptr;
    QGVLayerOSM* tileLayer = nullptr;
    double lonHalfSpan = 90.9617;
    double latHalfSpan = 40.8664;
    QGV::GeoRect lastFit;
    // The timed steps, single shots each; a change of kind stops the pending ones
    // so that no batch of the earlier list reaches the new one.
    QTimer readTimer;
    QTimer batchTimer;
    QTimer filledTimer;
    QTimer markersTimer;
};
