#pragma once

#include <QPointer>
#include <QWidget>

#include "part_hosts/window_part_hosts.h"

class QFrame;

// The frameless top-level window that floats embedded web content exactly over
// an area of the main window. The main window keeps at most one and puts it back
// over its area whenever it moves, is rescaled or the popup loses the focus.
class NoBorderWindow : public QWidget, public PopupHost {
    Q_OBJECT

public:
    explicit NoBorderWindow(QWidget* owner);

    // Places the window at (x, y) in global coordinates with that size and shows
    // it; with hideNoInteract false the inert cover lies over the content.
    void setArea(int x, int y, int width, int height, bool hideNoInteract) override;
    // The zone that receives the hosted content; callers give it a layout.
    QWidget* browserZone() const override { return m_browser; }
    // Called by the main window before it closes the popup or goes.
    void cleanup();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> m_owner;
    QFrame* m_noInteract;
    QWidget* m_browser;
};
