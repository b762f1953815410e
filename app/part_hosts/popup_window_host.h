// What the pages and the consent dialog ask of the main window's one frameless
// popup, which carries a web view over an area of theirs. The main window
// implements it.
#pragma once

class QWidget;

class PopupWindowHost {
public:
    virtual ~PopupWindowHost() = default;
    // The popup over `content`, made first when `make`; null when none may exist.
    virtual QWidget* createNoBorderWindow(QWidget* parent, QWidget* content, bool interactive, bool make) = 0;
    virtual void setNoBorderWindowVisible(bool visible) = 0;
    virtual void closeNoBorderWindow() = 0;
};
