#pragma once

#include <QWidget>

#include "part_hosts/window_part_hosts.h"
#include "widgets/globe/globe_window_state.h"

class CompactListServer;
class SVG;
class ServerWindowHost;

// The frameless top-level window that carries the globe of the server choice
// over the list page, so that the globe, its compact list and its bubble can
// draw above the page; it repeats the page's description above the globe.
class NoBorder3D : public QWidget, public BubbleWindowHost, public GlobeWindowState {
    Q_OBJECT

public:
    // `serverWindow` tells whether the side menu is open; null without a main window.
    NoBorder3D(QWidget* mainWindow, ServerWindowHost* serverWindow);

    void showAtGeometry(int x, int y, int width, int height);
    QWidget* globeZone() const { return m_globeZone; }
    CompactListServer* compactList() const { return m_compactList; }

    // BubbleWindowHost
    SVG* bubbleLabel() const override { return m_bubble; }
    void beforeClose() override {}
    // GlobeWindowState
    bool isRootMenuOpen() const override;
    bool isLocationChoiceOpen() const override;

public slots:
    void getFAI(bool = false);

private:
    ServerWindowHost* m_serverWindow;
    QWidget* m_globeZone = nullptr;
    CompactListServer* m_compactList = nullptr;
    SVG* m_bubble = nullptr;
};
