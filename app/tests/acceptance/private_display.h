#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "private_x_server.h"
#include "x_test_input.h"

// A virtual screen of the suite's own, seen and driven as a person would: what
// it shows, and a pointer that moves and clicks, through the X server alone.
// Its own screen keeps the windows of tests running beside it from covering
// the program's window and from taking its clicks.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(PrivateDisplay const&) = delete;
    PrivateDisplay& operator=(PrivateDisplay const&) = delete;

    // Starts the server and connects to it; false with the reason in error().
    bool start();
    QString name() const { return m_server.name(); }
    QString error() const { return m_error; }

    // The top-level windows on the screen, bottom to top, with their places.
    struct Window {
        std::uint32_t id = 0;
        QRect geometry;
    };
    std::vector<Window> shownWindows() const;
    // The largest shown window: the program's main window.
    std::optional<Window> mainWindow() const;

    // What the screen shows inside `area` (screen coordinates).
    QImage grab(QRect const& area) const;
    // The pointer and the keyboard, in screen coordinates.
    XTestInput& input() { return *m_input; }

private:
    PrivateXServer m_server;
    std::unique_ptr<XTestInput> m_input;
    QString m_error;
    struct xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};
