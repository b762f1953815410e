#pragma once

#include <string_view>

#include "step_manager/plain_step.h"

namespace korvi::step_manager {

// The name of the step class that a placeholder stands for.
class PlaceholderName {
public:
    explicit PlaceholderName(std::string_view className) : m_className(className) {}
    virtual ~PlaceholderName() = default;

    std::string_view className() const { return m_className; }

private:
    std::string_view m_className;
};

// Holds the place of a step whose own work is not built yet: it goes straight
// on to the step that its work would lead to on a test where nothing fails.
template <StepType kType, TestPhase kPhase>
class PlaceholderStep final : public PlainStep<kType, kPhase>, public PlaceholderName {
public:
    PlaceholderStep(StepManager& owner, StepType next, events::EventBus& bus, model::EngineSettings& engine,
                    StepContext& context, std::string_view className, StepType goesOn)
        : PlainStep<kType, kPhase>(owner, next, bus, engine, context), PlaceholderName(className), m_goesOn(goesOn) {}

    Task<StepResult> process() override { co_return m_goesOn; }

private:
    StepType m_goesOn;
};

}  // namespace korvi::step_manager
