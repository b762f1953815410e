// What the main window asks of the bars, the side menu, the pages and the
// floating windows while it opens menus and panels over them, and what the popup
// asks of the main window. Each of those widgets implements the part it answers
// and is reached through the page registry or its owner; an entry that is
// absent, or does not answer, is left alone.
#pragma once

class QLabel;
class QObject;
class QString;
class QWidget;
class SVG;

// RootMenuTop and RootMenuBottom: a hovered name of theirs.
class HoverBarHost {
public:
    virtual ~HoverBarHost() = default;
    virtual void hoverChanged(QString const& name) = 0;
};

// RootMenus: the side menu's cells, an entry opened through them, so that the
// top bar names the entry, and the signed-in user its card names.
class SideMenuHost {
public:
    virtual ~SideMenuHost() = default;
    virtual void hoverChanged(QString const& name, QObject* object) = 0;
    virtual void resetCellStyles() = 0;
    virtual void selectByKey(QString const& key) = 0;
    // Empty when nobody is signed in.
    virtual QString userName() const = 0;
};

// PageInfo: the information page, whose web view floats in the popup.
class InfoPageHost {
public:
    virtual ~InfoPageHost() = default;
    virtual bool isLoading() const = 0;
    // Shows a still image of the popup while something covers it.
    virtual QLabel* webViewArea() const = 0;
};

// PageServersList: the speed page's server list, whose globe floats in the 3-D window.
class ServerGlobeHost {
public:
    virtual ~ServerGlobeHost() = default;
    // Shows a still image of the 3-D window while something covers it.
    virtual QLabel* globeArea() const = 0;
};

// NoBorderWindow: the popup; its web zone is what a still image shows, and it
// lies over an area of the screen its page gives.
class PopupHost {
public:
    virtual ~PopupHost() = default;
    virtual QWidget* browserZone() const = 0;
    virtual void setArea(int x, int y, int width, int height, bool hideNoInteract) = 0;
};

// NoBorder3D: the 3-D server window, which draws a bubble of its own and is
// told before the main window closes it.
class BubbleWindowHost {
public:
    virtual ~BubbleWindowHost() = default;
    virtual SVG* bubbleLabel() const = 0;
    virtual void beforeClose() = 0;
};

// The pages that own the area a floating window lies over (browse page,
// information page, server list): they put the window back over it.
class FloatingAreaHost {
public:
    virtual ~FloatingAreaHost() = default;
    virtual void placeFloatingWindow(QWidget* window) = 0;
};

// PageBrowseTest: whether its live view is shown, which the popup then covers.
class LiveViewHost {
public:
    virtual ~LiveViewHost() = default;
    virtual bool isLiveViewActive() const = 0;
};

// MainWindow: the popup lost the focus, and the floating windows go back over
// their areas.
class FloatingWindowsHost {
public:
    virtual ~FloatingWindowsHost() = default;
    virtual void popupLostFocus() = 0;
};
