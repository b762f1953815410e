#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/core/device.h"
#include "model/core/info.h"
#include "model/core/location.h"
#include "model/core/network.h"
#include "model/result/test_result.h"
#include "model/test/protocol_type.h"
#include "model/test/test.h"
#include "model/test/test_config.h"
#include "runtime/events/event_type.h"
#include "runtime/export.h"
#include "runtime/util/log_callback.h"
#include "web_service/sign_in_gate.h"

namespace korvi {

class Delegate;
class EventLoopDelegate;

namespace api {
class EngineImpl;
struct EngineAccess;
}  // namespace api

// The one object through which a host drives the engine. Every operation returns
// at once (only setPersistentStoragePath opens its file before it returns); what
// takes time runs on the engine thread, and its outcome reaches the host as events
// and through the snapshot getters. Call every operation from the engine thread:
// the one that starts the engine.
class KORVI_EXPORT Engine {
public:
    static Engine& getInstance();

    Engine(Engine const&) = delete;
    Engine& operator=(Engine const&) = delete;

    // Opens the engine database; call it before startEngine.
    void setPersistentStoragePath(std::filesystem::path const& path);
    void setUser(std::string const& identity, std::string const& credential);
    // Attaches the host delegate (null counts as attached, and receives nothing).
    void setDelegate(Delegate* delegate);
    Delegate* delegate() const;

    // Starts the engine on the calling thread, whose loop `loop` becomes.
    void startEngine(std::string const& appVersion, std::string const& appVersionShort, EventLoopDelegate& loop);
    void stopEngine();
    bool active() const;
    // The code of the last critical engine error; 0 before the first.
    EventType errorCode() const;

    // Views of the engine's live records, valid while those records exist.
    Info info() const;
    Device device() const;
    Network network() const;
    std::optional<Location> location() const;
    std::optional<Test> test() const;
    std::optional<TestResult> lastResult() const;
    // While KorviEventTestResultsQueueFlushUpdated is delivered: the queued result the
    // service has just accepted, with its result id, as lastResult would have held it
    // had its first send succeeded. None when that row was dropped.
    std::optional<TestResult> acceptedQueuedResult() const;

    void setLocation(double latitude, double longitude);
    void setEnvironementMetadata(std::string const& metadata);

    void startTests(std::vector<TestConfig> const& configurations, std::string const& metadata, bool noResultsSend);
    void stopTests(std::string const& reason);
    void refreshServersPoolsList();
    void refreshServersPoolsList(ProtocolType protocol);
    void flushResultsQueue();

    // The catalogue name of the code, or "invalid event"; valid for the process's life.
    static std::string const& eventName(EventType code);

    ~Engine();

private:
    friend struct api::EngineAccess;
    Engine();

    std::unique_ptr<api::EngineImpl> m_impl;
};

}  // namespace korvi
