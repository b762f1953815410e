#pragma once

#include <QPointer>
#include <QWidget>

#include "part_hosts/window_part_hosts.h"

class ControllerRoles;
class PopupWindowHost;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The product's about page and its terms of use, from the application web host,
// in a web view that floats in the main window's popup over one of the page's
// two areas; three buttons open the product's pages in the desktop's browser.
class PageInfo : public QWidget, public InfoPageHost, public FloatingAreaHost {
    Q_OBJECT

public:
    // A load still unfinished after this long is stopped and ends as a failed one.
    static constexpr int kLoadBoundMs = 30000;

    // Its web view floats in the window's popup, made through `popup`; the front
    // overlay shows the load until it ends.
    PageInfo(QWidget* parent, QWidget* mainWindow, PopupWindowHost& popupHost, ControllerRoles* controller);
    ~PageInfo() override;

    // InfoPageHost
    bool isLoading() const override { return loading; }
    QLabel* webViewArea() const override;
    // FloatingAreaHost
    void placeFloatingWindow(QWidget* window) override;

    void deleteWebView();
    bool isContractShown() const { return contractShown; }
    QWidget* view() const { return webView; }

public slots:
    void gotoFB(bool = false);
    void gotoTW(bool = false);
    void gotoYT(bool = false);
    void viewContract(bool close = false);
    void closeContract(bool = false);
    void loadFinished(bool ok);

private:
    void loadPage();
    void loadTimedOut();

    ControllerRoles* controller;
    QWidget* mainWindow;
    PopupWindowHost& popupHost;
    QPointer<QWidget> webView;
    QVBoxLayout* webLayout = nullptr;
    // The popup this page made; it goes with the page.
    QPointer<QWidget> popup;
    bool contractShown = false;
    bool loading = true;
    QTimer* loadBound;

    QWidget* webArea;
    QLabel* webPicture;
    QPushButton* contractButton;
    QWidget* contractZone;
    QLabel* contractTitle;
    QWidget* contractArea;
    QLabel* contractPicture;
};
