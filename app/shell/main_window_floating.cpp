// The main window's floating windows: the frameless popup that carries a web
// view (information page, consent dialog, browse test) and the 3-D server
// window. Top-level windows do not follow their owner, so each is put back over
// the area of the page that owns it whenever the window moves or is laid out.
#include <QDateTime>

#include "menus/front_of_all.h"
#include "menus/gdpr_ask.h"
#include "menus/no_border_window.h"
#include "shell/main_window.h"

namespace {

NoBorderWindow* popup() {
    return PageRegistry::find<NoBorderWindow>(RegistryEntry::NoBorderWindow);
}

QWidget* registered(RegistryEntry entry) {
    return PageRegistry::widget(entry);
}

GDPRask* consentDialog() {
    auto* overlay = PageRegistry::find<FrontOfAll>(RegistryEntry::FrontOfAll);
    return overlay ? overlay->consentDialog() : nullptr;
}

// The speed page's server list, which owns the 3-D window's area.
QWidget* serverList() {
    QWidget* speed = registered(RegistryEntry::PageSpeedTest);
    return speed ? speed->findChild<QWidget*>(QStringLiteral("PageServersList")) : nullptr;
}

// A page that owns a floating window's area answers placeFloatingWindow(QWidget*).
void placeOver(QWidget* page, QWidget* window) {
    QMetaObject::invokeMethod(page, "placeFloatingWindow", Qt::DirectConnection, Q_ARG(QWidget*, window));
}

// The browse page tells whether its live view is shown; a page that cannot say counts as inactive.
bool browseLiveViewActive(QWidget* browse) {
    bool active = false;
    QMetaObject::invokeMethod(browse, "isLiveViewActive", Qt::DirectConnection, Q_RETURN_ARG(bool, active));
    return active;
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
    window->setVisible(visible);
    if (!visible)
        return;
    if (QWidget* browse = registered(RegistryEntry::PageBrowseTest)) {
        if (browseLiveViewActive(browse))
            placeOver(browse, window);
        else
            window->hide();
    }
    if (QWidget* info = registered(RegistryEntry::PageInfo))
        placeOver(info, window);
    if (GDPRask* consent = consentDialog())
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
    if (QWidget* list = serverList(); list && globe) {
        placeOver(list, globe);
    } else if (browse && window) {
        placeOver(browse, window);
    } else if (!browse && info && window) {
        placeOver(info, window);
    } else if (GDPRask* consent = consentDialog(); consent && window && window->isVisible()) {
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
    if (QWidget* list = serverList())
        list->deleteLater();
    QWidget* globe = registered(RegistryEntry::NoBorder3D);
    if (!globe)
        return;
    QMetaObject::invokeMethod(globe, "beforeClose", Qt::DirectConnection);
    globe->deleteLater();
    globe->close();
    PageRegistry::registerWidget(RegistryEntry::NoBorder3D, nullptr);
}

bool MainWindow::browseViewInactive() const {
    QWidget* browse = registered(RegistryEntry::PageBrowseTest);
    return browse && !browseLiveViewActive(browse);
}
