// The flat interface's engine, host and event-loop functions.
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "api/c_loop_adapter.h"
#include "api/delegate.h"
#include "api/engine.h"
#include "api/korvi.h"
#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/event_loop/queued_task.h"
#include "runtime/event_loop/socket_less_event_loop_delegate.h"
#include "runtime/event_loop/socket_watcher.h"
#include "runtime/event_loop/task_handle.h"
#include "runtime/event_loop/timer.h"
#include "runtime/process/host_call_guard.h"
#include "runtime/process/view_container.h"

namespace korvi::api {
namespace {

using process::callHost;
using process::guardBoundary;

struct CallbackTriplet {
    korvi_create_cb create = nullptr;
    korvi_cancel_cb cancel = nullptr;
    void* userData = nullptr;

    bool complete() const { return create && cancel; }
};

// What the engine holds for each armed timer, watch and posted task of a C host.
class CTaskHandle final : public TaskHandle {
public:
    CTaskHandle(void* userData, void* hostHandle, korvi_cancel_cb cancel)
        : m_userData(userData), m_hostHandle(hostHandle), m_cancel(cancel) {}
    void cancel() override {
        callHost([this] { m_cancel(m_hostHandle, m_userData); });
    }

private:
    void* m_userData;
    void* m_hostHandle;
    korvi_cancel_cb m_cancel;
};

std::unique_ptr<TaskHandle> arm(CallbackTriplet const& callbacks, void* engineObject) {
    void* const hostHandle = callHost([&] { return callbacks.create(engineObject, callbacks.userData); });
    return std::make_unique<CTaskHandle>(callbacks.userData, hostHandle, callbacks.cancel);
}

// The loops of the live adapters, so that a posted task can be claimed from the
// loop it was posted to; a process has one or two.
struct LiveLoops {
    std::mutex mutex;
    std::vector<EventLoopDelegate const*> loops;
};

LiveLoops& liveLoops() {
    static LiveLoops live;
    return live;
}

// Lists its adapter's loop for as long as the adapter lives.
class LiveLoop {
public:
    explicit LiveLoop(EventLoopDelegate const& loop) : m_loop(&loop) {
        auto& live = liveLoops();
        std::lock_guard lock(live.mutex);
        live.loops.push_back(m_loop);
    }
    ~LiveLoop() {
        auto& live = liveLoops();
        std::lock_guard lock(live.mutex);
        std::erase(live.loops, m_loop);
    }
    LiveLoop(LiveLoop const&) = delete;
    LiveLoop& operator=(LiveLoop const&) = delete;

private:
    EventLoopDelegate const* m_loop;
};

// Either kind of event-loop adapter, as the handle the host holds.
class CLoopAdapter {
public:
    virtual ~CLoopAdapter() = default;
    virtual EventLoopDelegate& loop() = 0;
    virtual bool complete() const = 0;

    CallbackTriplet timer;
    CallbackTriplet queuedTask;
    CallbackTriplet socketWatcher;
};

class CEventLoopDelegate final : public CLoopAdapter, public EventLoopDelegate {
public:
    EventLoopDelegate& loop() override { return *this; }
    bool complete() const override { return timer.complete() && queuedTask.complete() && socketWatcher.complete(); }

    std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher* watcher) override {
        return arm(socketWatcher, watcher);
    }
    std::unique_ptr<TaskHandle> createTimer(Timer* engineTimer) override { return arm(timer, engineTimer); }
    std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* task) override { return arm(queuedTask, task); }

private:
    LiveLoop m_live{*this};
};

// Watches sockets itself; a socket-watcher triplet set on it is kept and never used.
class CSocketLessDelegate final : public CLoopAdapter, public SocketLessEventLoopDelegate {
public:
    EventLoopDelegate& loop() override { return *this; }
    bool complete() const override { return timer.complete() && queuedTask.complete(); }

    std::unique_ptr<TaskHandle> createTimer(Timer* engineTimer) override { return arm(timer, engineTimer); }
    std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* task) override { return arm(queuedTask, task); }

private:
    LiveLoop m_live{*this};
};

class CEngineDelegate final : public Delegate {
public:
    ViewContainer* browseViewContainer(std::uint32_t width, std::uint32_t height) override {
        return browse ? static_cast<ViewContainer*>(browse(width, height)) : nullptr;
    }
    ViewContainer* streamViewContainer(std::uint32_t width, std::uint32_t height) override {
        return stream ? static_cast<ViewContainer*>(stream(width, height)) : nullptr;
    }
    void onEvent(EventType code) override {
        if (event)
            event(static_cast<std::uint32_t>(code));
    }

    korvi_view_container_cb browse = nullptr;
    korvi_view_container_cb stream = nullptr;
    korvi_event_cb event = nullptr;

    ~CEngineDelegate() = default;
};

class CViewContainer final : public ViewContainer {
public:
    CViewContainer(korvi_view_size_cb size, korvi_view_frame_cb frame, korvi_view_destroy_cb destroy, void* userData)
        : m_size(size), m_frame(frame), m_destroy(destroy), m_userData(userData) {}
    ~CViewContainer() = default;

    ViewSize size() override {
        ViewSize answer;
        m_size(&answer.format, &answer.width, &answer.height, m_userData);
        return answer;
    }
    void onFrame(std::span<std::uint8_t const> frame) override { m_frame(frame.data(), frame.size(), m_userData); }
    // The host may free this container inside the callback: nothing is touched after it.
    void destroy() override { m_destroy(m_userData); }

private:
    korvi_view_size_cb m_size;
    korvi_view_frame_cb m_frame;
    korvi_view_destroy_cb m_destroy;
    void* m_userData;
};

Engine& engineOf(void* engine) {
    return *static_cast<Engine*>(engine);
}

CLoopAdapter* adapterOf(void* adapter) {
    return static_cast<CLoopAdapter*>(adapter);
}

CEngineDelegate* delegateOf(void* delegate) {
    return static_cast<CEngineDelegate*>(delegate);
}

// Claims the posting a host was handed on whichever live adapter it was made to.
// The claim only compares the loop's address, so a copy of the list will do.
void claimOnAnyAdapter(QueuedTask* key, bool (*claim)(EventLoopDelegate const&, QueuedTask*)) {
    std::vector<EventLoopDelegate const*> loops;
    {
        auto& live = liveLoops();
        std::lock_guard lock(live.mutex);
        loops = live.loops;
    }
    for (auto const* loop : loops)
        if (claim(*loop, key))
            return;
}

}  // namespace

EventLoopDelegate& adapterLoop(void* adapter) {
    return adapterOf(adapter)->loop();
}

}  // namespace korvi::api

using namespace korvi;
using korvi::api::adapterOf;
using korvi::api::delegateOf;
using korvi::api::engineOf;
using korvi::process::guardBoundary;

void* korvi_engine_instance(void) {
    return guardBoundary([] { return static_cast<void*>(&Engine::getInstance()); });
}

void korvi_set_persistent_storage_path(void* engine, char const* path) {
    guardBoundary([&] { engineOf(engine).setPersistentStoragePath(path); });
}

bool korvi_engine_start(void* engine, char const* app_version, char const* app_version_short, void* event_loop) {
    return guardBoundary([&] {
        auto* adapter = adapterOf(event_loop);
        if (!adapter || !adapter->complete())
            return false;
        engineOf(engine).startEngine(app_version, app_version_short, adapter->loop());
        return true;
    });
}

void korvi_engine_stop(void* engine) {
    guardBoundary([&] { engineOf(engine).stopEngine(); });
}

void korvi_engine_set_delegate(void* engine, void* delegate) {
    guardBoundary([&] { engineOf(engine).setDelegate(delegateOf(delegate)); });
}

void* korvi_engine_get_delegate(void* engine) {
    return guardBoundary(
        [&] { return static_cast<void*>(static_cast<api::CEngineDelegate*>(engineOf(engine).delegate())); });
}

bool korvi_engine_is_active(void* engine) {
    return guardBoundary([&] { return engineOf(engine).active(); });
}

uint32_t korvi_engine_error_code(void* engine) {
    return guardBoundary([&] { return static_cast<uint32_t>(engineOf(engine).errorCode()); });
}

void* korvi_engine_get_info(void* engine) {
    return guardBoundary([&] { return const_cast<void*>(engineOf(engine).info().impl()); });
}

void* korvi_engine_get_device(void* engine) {
    return guardBoundary([&] { return const_cast<void*>(engineOf(engine).device().impl()); });
}

void* korvi_engine_get_network(void* engine) {
    return guardBoundary([&] { return const_cast<void*>(engineOf(engine).network().impl()); });
}

void* korvi_engine_get_location(void* engine) {
    return guardBoundary([&] {
        auto const location = engineOf(engine).location();
        return location ? const_cast<void*>(location->impl()) : nullptr;
    });
}

void* korvi_engine_get_test(void* engine) {
    return guardBoundary([&] {
        auto const test = engineOf(engine).test();
        return test ? const_cast<void*>(test->impl()) : nullptr;
    });
}

void* korvi_engine_get_last_result(void* engine) {
    return guardBoundary([&] {
        auto const result = engineOf(engine).lastResult();
        return result ? const_cast<void*>(result->impl()) : nullptr;
    });
}

void korvi_engine_set_location(void* engine, double latitude, double longitude) {
    guardBoundary([&] { engineOf(engine).setLocation(latitude, longitude); });
}

void korvi_engine_start_tests(void* engine, void* const* configurations, uint32_t count, char const* metadata,
                              bool no_results_send) {
    guardBoundary([&] {
        std::vector<TestConfig> list;
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            list.emplace_back(static_cast<void const*>(configurations[i]));
        engineOf(engine).startTests(list, metadata, no_results_send);
    });
}

void korvi_engine_stop_tests(void* engine, char const* reason) {
    guardBoundary([&] { engineOf(engine).stopTests(reason); });
}

void korvi_engine_refresh_servers_pools_list(void* engine, int protocol) {
    guardBoundary([&] { engineOf(engine).refreshServersPoolsList(static_cast<ProtocolType>(protocol)); });
}

void korvi_engine_flush_results_queue(void* engine) {
    guardBoundary([&] { engineOf(engine).flushResultsQueue(); });
}

char const* korvi_engine_event_name(void*, uint32_t code) {
    return guardBoundary([&] { return Engine::eventName(static_cast<EventType>(code)).c_str(); });
}

void* korvi_event_loop_delegate_new(void) {
    return guardBoundary(
        [] { return static_cast<void*>(static_cast<api::CLoopAdapter*>(new api::CEventLoopDelegate)); });
}

void* korvi_socket_less_event_loop_delegate_new(void) {
    return guardBoundary(
        [] { return static_cast<void*>(static_cast<api::CLoopAdapter*>(new api::CSocketLessDelegate)); });
}

void korvi_event_loop_delegate_set_timer_callback(void* adapter, korvi_create_cb create, korvi_cancel_cb cancel,
                                                  void* user_data) {
    adapterOf(adapter)->timer = {create, cancel, user_data};
}

void korvi_event_loop_delegate_set_queued_task_callback(void* adapter, korvi_create_cb create, korvi_cancel_cb cancel,
                                                        void* user_data) {
    adapterOf(adapter)->queuedTask = {create, cancel, user_data};
}

void korvi_event_loop_delegate_set_socket_watcher_callback(void* adapter, korvi_create_cb create,
                                                           korvi_cancel_cb cancel, void* user_data) {
    adapterOf(adapter)->socketWatcher = {create, cancel, user_data};
}

void korvi_event_loop_delegate_free(void* adapter) {
    guardBoundary([&] { delete adapterOf(adapter); });
}

int64_t korvi_timer_get_interval(void* timer) {
    return static_cast<Timer*>(timer)->interval().count();
}

bool korvi_timer_is_single_shot(void* timer) {
    return static_cast<Timer*>(timer)->isSingleShot();
}

void korvi_timer_on_timeout(void* timer) {
    guardBoundary([&] { static_cast<Timer*>(timer)->timeout(); });
}

int korvi_socket_watcher_get_fd(void* watcher) {
    return static_cast<SocketWatcher*>(watcher)->nativeHandle();
}

int korvi_socket_watcher_get_events(void* watcher) {
    return static_cast<SocketWatcher*>(watcher)->events();
}

void korvi_socket_watcher_on_events(void* watcher, int events) {
    guardBoundary([&] { static_cast<SocketWatcher*>(watcher)->onEvents(events); });
}

void korvi_run_queued_task(void* task) {
    guardBoundary([&] { api::claimOnAnyAdapter(static_cast<QueuedTask*>(task), &QueuedTask::runPosted); });
}

void korvi_cancel_queued_task(void* task) {
    guardBoundary([&] { api::claimOnAnyAdapter(static_cast<QueuedTask*>(task), &QueuedTask::cancelPosted); });
}

void* korvi_engine_delegate_new(void) {
    return guardBoundary([] { return static_cast<void*>(new api::CEngineDelegate); });
}

void korvi_delegate_set_browse_view_container_cb(void* delegate, korvi_view_container_cb callback) {
    delegateOf(delegate)->browse = callback;
}

void korvi_delegate_set_stream_view_container_cb(void* delegate, korvi_view_container_cb callback) {
    delegateOf(delegate)->stream = callback;
}

void korvi_delegate_set_event_handler_cb(void* delegate, korvi_event_cb callback) {
    delegateOf(delegate)->event = callback;
}

void korvi_engine_delegate_free(void* delegate) {
    guardBoundary([&] { delete delegateOf(delegate); });
}

void* korvi_view_container_new(korvi_view_size_cb size, korvi_view_frame_cb frame, korvi_view_destroy_cb destroy,
                               void* user_data) {
    return guardBoundary([&] {
        return static_cast<void*>(
            static_cast<ViewContainer*>(new api::CViewContainer(size, frame, destroy, user_data)));
    });
}

void korvi_view_container_free(void* container) {
    delete static_cast<api::CViewContainer*>(static_cast<ViewContainer*>(container));
}

void korvi_text_free(char* text) {
    delete[] text;
}
