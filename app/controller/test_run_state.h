// The test under way as the engine's events tell it: whether one runs, with the
// libraries it loads held meanwhile, and which parts the service disabled. The
// controller owns it and hands it to its event handlers alone, which change it.
#pragma once

#include <optional>

#include "base/library_use.h"

class TestRunState {
public:
    bool running() const { return m_running; }
    // A test loads what it needs as it runs (the stream test its codecs); once it ends,
    // their pages go back as a closed web view's do.
    void setRunning(bool running);
    bool browseDisabled() const { return m_browseDisabled; }
    void setBrowseDisabled(bool disabled) { m_browseDisabled = disabled; }
    bool streamDisabled() const { return m_streamDisabled; }
    void setStreamDisabled(bool disabled) { m_streamDisabled = disabled; }

private:
    bool m_running = false;
    std::optional<LibraryUse> m_libraries;
    bool m_browseDisabled = false;
    bool m_streamDisabled = false;
};
