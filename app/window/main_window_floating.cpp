// The main window's floating windows: the frameless popup that carries a web
// view (information page, consent dialog, browse test) and the 3-D server
// window. Top-level windows do not follow their owner, so each is put back over
// the area of the page that owns it whenever the window moves or is laid out.
#include <QDateTime>

#include "base/allocator_arenas.h"
#include "overlay/front_of_all.h"
#include "overlay/gdpr_ask.h"
#include "overlay/no_border_window.h"
#include "part_hosts/window_part_hosts.h"
#include "window/main_window.h"

namespace {

NoBorderWindow* popup() {
    return PageRegistry::find<NoBorderWindow>(RegistryEntry::NoBorderWindow);
}

QWidget* registered(RegistryEntry entry) {
    return PageRegistry::widget(entry);
}

// A page that owns a floating window's area puts the window back over it.
void placeOver(RegistryEntry page, QWidget* window) {
    if (auto* area = PageRegistry::host<FloatingAreaHost>(page))
        area->placeFloatingWindow(window);
}

// A browse page that cannot tell counts as showing no live view.
bool browseLiveViewActive() {
    auto const* browse = PageRegistry::host<LiveViewHost>(RegistryEntry::PageBrowseTest);
    return browse && browse->isLiveViewActive();
}

}  // namespace

QWidget* MainWindow::createNoBorderWindow(QWidget* parent, QWidget* content, bool interactive, bool make) {
    if (!make)
        return content;
    // One popup at a time: a new one replaces the one still open.
    closeNoBorderWindow();
    auto* window = new NoBorderWindow(parent);
    PageRegistry::registerWidget(RegistryEntry::NoBorderWindow, window);
    QPoint const topLeft = content->mapToGlobal(QPoint(0, 0));
    window->setArea(topLeft.x(), topLeft.y(), content->width(), content->height(), interactive);
    return window->browserZone();
}

void MainWindow::setNoBorderWindowVisible(bool visible) {
    NoBorderWindow* window = popup();
    if (!window)
        return;
    // A top-level window would cover the open side menu, as a page load that
    // ends late would have it; the menu's closing brings the popup back.
    if (visible && m_rootMenuOpen && !m_menuClosingAnimation)
        return;
    window->setVisible(visible);
    if (!visible)
        return;
    if (registered(RegistryEntry::PageBrowseTest)) {
        if (browseLiveViewActive())
            placeOver(RegistryEntry::PageBrowseTest, window);
        else
            window->hide();
    }
    placeOver(RegistryEntry::PageInfo, window);
    if (GDPRask* consent = m_overlay ? m_overlay->consentDialog() : nullptr)
        consent->placeFloatingWindow(window);
}

void MainWindow::closeNoBorderWindow() {
    NoBorderWindow* window = popup();
    if (!window)
        return;
    m_noBorderWindowClosedAt = QDateTime::currentMSecsSinceEpoch();
    window->cleanup();
    window->close();
    PageRegistry::remove(RegistryEntry::NoBorderWindow);
}

void MainWindow::placeFloatingWindows() {
    QWidget* const window = popup();
    QWidget* const globe = registered(RegistryEntry::NoBorder3D);
    QWidget* const browse = registered(RegistryEntry::PageBrowseTest);
    QWidget* const info = registered(RegistryEntry::PageInfo);
    if (registered(RegistryEntry::PageServersList) && globe) {
        placeOver(RegistryEntry::PageServersList, globe);
    } else if (browse && window) {
        placeOver(RegistryEntry::PageBrowseTest, window);
    } else if (!browse && info && window) {
        placeOver(RegistryEntry::PageInfo, window);
    } else if (GDPRask* consent = m_overlay ? m_overlay->consentDialog() : nullptr;
               consent && window && window->isVisible()) {
        consent->placeFloatingWindow(window);
    }
}

void MainWindow::set3DViewVisible(bool visible) {
    QWidget* globe = registered(RegistryEntry::NoBorder3D);
    if (!globe)
        return;
    globe->setVisible(visible);
    if (visible)
        placeFloatingWindows();
}

void MainWindow::closeServerWindow() {
    if (!m_serverWindowMarked)
        return;
    m_serverWindowMarked = false;
    if (QWidget* list = registered(RegistryEntry::PageServersList))
        list->deleteLater();
    QWidget* globe = registered(RegistryEntry::NoBorder3D);
    if (!globe)
        return;
    if (auto* window = PageRegistry::host<BubbleWindowHost>(RegistryEntry::NoBorder3D))
        window->beforeClose();
    globe->deleteLater();
    globe->close();
    PageRegistry::registerWidget(RegistryEntry::NoBorder3D, nullptr);
    giveBackFreeMemorySoon();
}

bool MainWindow::browseViewInactive() const {
    return registered(RegistryEntry::PageBrowseTest) && !browseLiveViewActive();
}
