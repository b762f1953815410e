#pragma once

#include "model/settings/engine_settings.h"
#include "runtime/events/event_position.h"
#include "step_manager/base_step.h"
#include "step_manager/step_context.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::step_manager {

// Marks a step template parameter that names no event.
inline constexpr events::EventPosition kNoEvent{-1};

// A step with what every concrete step works on: the engine's event bus and
// state and its test's step context, none of them owned. Engine thread only.
class BoundStep : public BaseStep {
public:
    BoundStep(StepManager& owner, StepType next, events::EventBus& bus, model::EngineSettings& engine,
              StepContext& context)
        : BaseStep(owner, next), m_bus(&bus), m_engine(&engine), m_context(&context) {}

    events::EventBus& bus() const { return *m_bus; }
    model::EngineSettings& engine() const { return *m_engine; }
    StepContext& context() const { return *m_context; }

protected:
    // Writes the phase and calls the state hook: how every visit begins.
    void beginVisit(TestPhase phase);
    // Logs the step, marks it as the running test's step and publishes its start event.
    void announce(events::EventPosition start);
    // Records the step as the one interrupted, logs it and publishes the interruption.
    void announceInterruption(events::EventPosition start);
    void publish(events::EventPosition event);

private:
    events::EventBus* m_bus;
    model::EngineSettings* m_engine;
    StepContext* m_context;
};

}  // namespace korvi::step_manager
