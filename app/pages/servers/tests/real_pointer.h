// The pointer as a person moves it: events made by the X server's test
// extension, which reach the program through the display like real ones
// (with the display's own timestamps, so double clicks are found as usual).
#pragma once

#include <QPoint>
#include <memory>

struct _XDisplay;

class RealPointer {
public:
    // None when the program does not run on an X display with the test extension.
    static std::unique_ptr<RealPointer> open();
    ~RealPointer();
    RealPointer(RealPointer const&) = delete;
    RealPointer& operator=(RealPointer const&) = delete;

    // Each call returns once the display has taken the event.
    void moveTo(QPoint global);
    void pressLeft();
    void releaseLeft();

private:
    explicit RealPointer(_XDisplay* display) : m_display(display) {}

    _XDisplay* m_display;
};
