#pragma once

#include <QWidget>

#include "part_hosts/window_part_hosts.h"
#include "widgets/globe/globe_window_state.h"

class CompactListServer;
class SVG;

// The frameless top-level window that carries the globe of the server choice
// over the list page, so that the globe, its compact list and its bubble can
// draw above the page; it repeats the page's description above the globe.
class NoBorder3D : public QWidget, public BubbleWindowHost, public GlobeWindowState {
    Q_OBJECT

public:
    explicit NoBorder3D(QWidget* mainWindow);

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
    QWidget* m_mainWindow;
    QWidget* m_globeZone = nullptr;
    CompactListServer* m_compactList = nullptr;
    SVG* m_bubble = nullptr;
};
