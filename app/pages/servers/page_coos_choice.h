#pragma once

#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "part_hosts/location_page_host.h"
#include "widgets/map/placemark.h"
#include "widgets/map/qgv.h"

class BarPanelsHost;
class ControllerRoles;
class QGVLayer;
class QGVLayerOSM;
class QGVMap;
class QLabel;
class QNetworkAccessManager;
class QNetworkDiskCache;
class QPushButton;
class WebServiceControllerApp;

// A coordinate as the settings store keeps it: six significant digits, as %g writes it.
QString storedCoordinate(double degrees);
// Two presses this close together, in ms, are a double press.
inline constexpr qint64 kDoublePressMs = 299;
bool isDoublePress(qint64 previousMs, qint64 nowMs);
// The rectangle that shows both the automatic location and the chosen one, centred
// on the automatic one in automatic mode and on the chosen one otherwise.
QGV::GeoRect recenterRect(QGV::GeoPos automatic, QGV::GeoPos chosen, bool autoMode);

// The panel on which the user says where the tests take place: the location the
// engine found, or a position put on the map by dragging the marker or by a
// double press. Validating stores the choice and gives it to the engine.
class PageCoosChoice : public QWidget, public PlacemarkOwner, public LocationPageHost {
    Q_OBJECT

public:
    // `panels` closes the page once a choice is made.
    PageCoosChoice(QWidget* parent, QWidget* mainWindow, BarPanelsHost& panels, ControllerRoles* controller);
    ~PageCoosChoice() override;

    void setMode(bool automatic);
    void setAddress(QString const& address) override;
    void setTexts();
    void startMarkerDrag();
    void beginMarkerDrag() override { startMarkerDrag(); }

    bool autoMode() const { return m_autoMode; }
    QGV::GeoPos chosen() const { return {m_latitude, m_longitude}; }
    QGVMap* map() const { return m_map; }
    QGVLayer* markerLayer() const { return m_markerLayer; }
    bool isIdle() const { return m_idle; }
    bool isDragging() const { return m_dragging; }
    // The first markers and camera move, deferred after construction, are still to come.
    bool settling() const { return m_firstMarkers.isActive() || m_firstRecenter.isActive(); }
    // The time in ms since the epoch, as the double press reads it; replaceable by tests.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

public slots:
    void recenter();
    void refreshForMarkers();
    void setMarker();
    void mapMouseMove(QPointF projPos);
    void releaseAuto(bool = false);
    void releaseManual(bool = false);
    void releaseValid(bool = false);
    void toClose(bool isFromClick = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildForm();
    void handlePress(QPoint mapPos);
    void showDragPicture(QPoint mapPos);
    WebServiceControllerApp* client() const;
    std::optional<QGV::GeoPos> automaticPosition() const;
    // The user settings store's value of `key`; empty without a store.
    QString readSetting(char const* key) const;
    void writeSetting(char const* key, QString const& value);

    QWidget* m_mainWindow;
    BarPanelsHost& m_panels;
    ControllerRoles* m_controller;
    QNetworkAccessManager* m_mapNetworkManager = nullptr;
    QNetworkDiskCache* m_tileCache = nullptr;
    QGVLayerOSM* m_tileLayer = nullptr;
    qint64 m_lastPressTime = 0;
    QGVLayer* m_markerLayer = nullptr;
    double m_latitude = 0;
    double m_longitude = 0;
    double m_savedLatitude = 0;
    double m_savedLongitude = 0;
    bool m_dragging = false;
    bool m_idle = true;
    // From the press on the chosen-position marker to the button's release: held
    // moves then drag the marker; any other held move pans the map.
    bool m_markerHeld = false;
    bool m_autoMode = false;
    bool m_openedInAutoMode = false;
    bool m_hasEngineLocation = false;
    std::function<qint64()> m_now;
    QTimer m_firstMarkers;
    QTimer m_firstRecenter;

    QGVMap* m_map = nullptr;
    QLabel* m_markerBis = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_mode = nullptr;
    QLabel* m_modeTitle = nullptr;
    QLabel* m_copyright = nullptr;
    QPushButton* m_auto = nullptr;
    QPushButton* m_manual = nullptr;
    QPushButton* m_valid = nullptr;
};
