// A person's mouse and keyboard, given through the X server's test extension:
// the server finds the window under the pointer and stamps the events itself,
// so they reach a program as real ones do (double clicks included). Each call
// returns once the server has taken what it was given.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>

class XTestInput {
public:
    // Connects to `display`, or to the one DISPLAY names when it is empty.
    explicit XTestInput(QString const& display = {});
    ~XTestInput();
    XTestInput(XTestInput const&) = delete;
    XTestInput& operator=(XTestInput const&) = delete;

    // The display was reached and offers the test extension.
    bool valid() const { return m_valid; }

    // Points are in the screen's pixels.
    void movePointer(QPoint const& at);
    void pressButton();
    void releaseButton();
    // Moves there, then presses and releases the left button.
    void click(QPoint const& at);
    // Moves there, then gives two clicks back to back.
    void doubleClick(QPoint const& at);
    // Presses and releases the key that carries `keysym` (X's key symbol); false when no key does.
    bool pressKey(std::uint32_t keysym);

private:
    void fake(std::uint8_t type, std::uint8_t detail, QPoint const& at = {});

    struct xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    bool m_valid = false;
};
