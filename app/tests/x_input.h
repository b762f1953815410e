// Real X input for the window tests: the pointer moved and clicked through the
// XTEST extension, as a person's mouse would, and a top-level window minimised
// and restored the way a window manager does it (the test server runs none).
#pragma once

#include <QPoint>

class QWidget;
struct _XDisplay;

class XInput {
public:
    // A connection of its own to the display the program uses.
    XInput();
    ~XInput();
    XInput(XInput const&) = delete;
    XInput& operator=(XInput const&) = delete;

    // The display was reached and offers XTEST.
    bool valid() const;

    // Moves the pointer to a point in global (screen) coordinates.
    void movePointer(QPoint global);
    // Moves the pointer there and presses and releases the left button.
    void click(QPoint global);
    // Takes the top-level window off the screen and marks it iconic (WM_STATE).
    void minimise(QWidget const& window);
    // Marks the window normal again and puts it back on the screen.
    void restore(QWidget const& window);

private:
    void setWmState(QWidget const& window, long state);

    _XDisplay* m_display = nullptr;
    bool m_xtest = false;
};
