#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/delegate.h"
#include "api/engine.h"
#include "api/engine_access.h"
#include "database/tests/temp_directory.h"
#include "process/tests/process_test_support.h"
#include "runtime/event_loop/delegate_stack.h"
#include "runtime/events/event_catalogue.h"
#include "runtime/events/event_position.h"

namespace korvi::api::test {

using events::EventPosition;

// The category code the host is given for an event.
inline EventType hostCode(EventPosition position) {
    return events::EventCatalogue::descriptor(position).category;
}

// A host delegate that keeps the codes it is given and gives no containers.
class RecordingDelegate final : public Delegate {
public:
    ViewContainer* browseViewContainer(std::uint32_t, std::uint32_t) override { return nullptr; }
    ViewContainer* streamViewContainer(std::uint32_t, std::uint32_t) override { return nullptr; }
    void onEvent(EventType code) override {
        codes.push_back(code);
        if (onEach)
            onEach(code);
    }

    long count(EventPosition position) const { return std::count(codes.begin(), codes.end(), hostCode(position)); }

    std::vector<EventType> codes;
    std::function<void(EventType)> onEach;
};

// A private engine on the test's loop against the stand-in, with its own storage.
class EngineTest : public process::test::ProcessStandInTest {
protected:
    void SetUp() override {
        ProcessStandInTest::SetUp();
        m_engine = EngineAccess::make();
        m_engine->setUser("ann", "secret");
        m_engine->setDelegate(&m_host);
    }

    void TearDown() override {
        if (m_engine->active() || stackDepth() > m_depthBefore) {
            m_engine->stopEngine();
            m_loop.runUntil([&] { return stackDepth() == m_depthBefore; });
        }
        m_engine.reset();
    }

    void openStorage() { m_engine->setPersistentStoragePath(m_directory.file("engine.db")); }

    void start() { m_engine->startEngine("2.3.4", "2.3", m_loop.loop().delegate()); }

    // Runs until this event has reached the host `times` times in all.
    bool runUntilSeen(EventPosition position, long times = 1) {
        return m_loop.runUntil([&] { return m_host.count(position) >= times; });
    }

    static std::size_t stackDepth() { return event_loop::currentDelegateStack().size(); }

    database::testing::TempDirectory m_directory;
    RecordingDelegate m_host;
    std::unique_ptr<Engine> m_engine;
    std::size_t const m_depthBefore = stackDepth();
};

}  // namespace korvi::api::test
