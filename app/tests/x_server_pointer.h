// Pointer clicks given through the X server's test extension, so that they take
// the path a person's do: the server finds the window under the pointer, and the
// application's event filter sees the press and the release.
#pragma once

#include <QPoint>

class QWidget;
struct _XDisplay;

class XServerPointer {
public:
    // Connects to the display DISPLAY names; connected() tells whether it worked.
    XServerPointer();
    ~XServerPointer();
    XServerPointer(XServerPointer const&) = delete;
    XServerPointer& operator=(XServerPointer const&) = delete;

    bool connected() const { return m_display != nullptr; }
    // Moves the pointer onto the widget's point (its centre when none is given) and
    // clicks the left button there. The toolkit receives the click later, from its loop.
    bool click(QWidget const& widget, QPoint point = QPoint(-1, -1));

private:
    _XDisplay* m_display = nullptr;
};
