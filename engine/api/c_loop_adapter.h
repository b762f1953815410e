#pragma once

namespace korvi {
class EventLoopDelegate;
}  // namespace korvi

namespace korvi::api {

// The engine's view of an adapter made by korvi_event_loop_delegate_new or
// korvi_socket_less_event_loop_delegate_new: what the engine posts to.
EventLoopDelegate& adapterLoop(void* adapter);

}  // namespace korvi::api
