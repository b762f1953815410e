#pragma once

#include <QRect>
#include <QString>

#include "part_hosts/location_tooltip_host.h"
#include "widgets/hover_button.h"

class BarPanelsHost;
class LanguageChangeHost;
class QLabel;
class ServerWindowHost;
class SVG;

// Where the tooltip's parts go for a description `h` pixels high above a
// bottom bar whose top is at `barTop`.
struct CoosTooltipLayout {
    int zoneTop;
    int zoneHeight;
    QSize tooltip;
    QRect card;
    QPoint button;
    int contentTop;
};
CoosTooltipLayout coosTooltipLayout(int h, int barTop);
// The description's text key for the location source last given.
char const* coosTooltipContentKey(QString const& source);

// The card above the bottom bar's placemark that says where the test location
// comes from and leads to the location choice page.
class CoosTooltip : public QWidgetWithMouse, public LocationTooltipHost {
    Q_OBJECT

public:
    // It sits above `bottomBar`; `panels` closes it and opens the location
    // choice, `serverWindow` moves the bubble, `language` rewrites its texts.
    CoosTooltip(QWidget* zone, QWidget* mainWindow, QWidget const& bottomBar, BarPanelsHost& panels,
                ServerWindowHost& serverWindow, LanguageChangeHost& language);

    // "GeoIp", "Human", or anything else before a source is known.
    void setAddress(QString const& source) override;
    QString locationSource() const override { return m_locationSource; }

    void hoverEnter(QString name) override;
    void hoverLeave(QString name) override;
    void clickedButton(QString name) override;

public slots:
    void translate();

private:
    void buildForm();

    QWidget* m_mainWindow;
    QWidget const& m_bottomBar;
    BarPanelsHost& m_panels;
    ServerWindowHost& m_serverWindow;
    QWidget* m_tooltipZone;
    QString m_locationSource;
    QString m_lastHoverName;

    QHoverSensitiveButton* m_outer = nullptr;
    QHoverSensitiveButton* m_cardButton = nullptr;
    QHoverSensitiveButton* m_change = nullptr;
    SVG* m_placemark = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_content = nullptr;
};
