#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

// Another program's windows, seen from outside through the X server, as a
// window manager would see them.
class ProgramWindows {
public:
    // Connects to the display DISPLAY names; connected() tells whether it worked.
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(ProgramWindows const&) = delete;
    ProgramWindows& operator=(ProgramWindows const&) = delete;

    bool connected() const { return m_connection != nullptr; }
    // The viewable top-level window whose _NET_WM_PID is `pid`.
    std::optional<std::uint32_t> topLevelOf(pid_t pid) const;
    // The viewable top-level window highest in the stacking order.
    std::optional<std::uint32_t> topmostWindow() const;
    // The process that says it owns the window (its _NET_WM_PID).
    std::optional<pid_t> processOf(std::uint32_t window) const;
    // Asks the window to close, as a window manager's close button does.
    void askToClose(std::uint32_t window) const;
    // Asks the window to close and waits, within `ms`, for `ended(ms)` to say the
    // program ended; while the window stays on the screen the request is sent again,
    // as a person clicks close again: with the web engine loaded the X server's
    // request now and then never reaches the program.
    bool closeAndWait(std::uint32_t window, int ms, std::function<bool(int)> const& ended) const;
    // Takes the top-level window off the screen and marks it iconic, as a window manager minimises it.
    void minimise(std::uint32_t window) const;
    // Marks the window normal again and puts it back on the screen.
    void restore(std::uint32_t window) const;

private:
    // The viewable top-level windows, bottom to top; managedOnly leaves out those
    // no window manager handles (menus, tooltips).
    std::vector<std::uint32_t> viewableTopLevels(bool managedOnly) const;
    std::uint32_t atom(char const* name) const;
    void setWindowState(std::uint32_t window, std::uint32_t state) const;
    // Returns once the server has done what was asked before.
    void roundTrip() const;

    struct xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};
