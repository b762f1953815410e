#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "process/view_container.h"
#include "runtime/events/event_type.h"
#include "runtime/export.h"

namespace korvi {

// The host's receiver of engine events and supplier of view containers. All
// calls come on the engine thread. The host destroys its own concrete type;
// destroying a delegate that is attached to the engine detaches it first.
class KORVI_EXPORT Delegate {
public:
    Delegate();
    Delegate(Delegate const&) = delete;
    Delegate& operator=(Delegate const&) = delete;

    // A new container for the browse view, or null.
    virtual ViewContainer* browseViewContainer(std::uint32_t width, std::uint32_t height) = 0;
    // A new container for the stream view, or null; the host may ignore the size asked.
    virtual ViewContainer* streamViewContainer(std::uint32_t width, std::uint32_t height) = 0;
    // The category code of an event meant for the host.
    virtual void onEvent(EventType code) = 0;

    // The engine's one-shot action that forgets this delegate; empty while detached.
    using DetachAction = std::function<void()>;
    // Installs the action, running the one held before (if any).
    void replaceDetachAction(DetachAction action);
    // Runs the held action, if any, and holds none.
    void detach();

protected:
    ~Delegate();

private:
    std::unique_ptr<DetachAction> m_detach;
};

}  // namespace korvi
