#pragma once

#include <memory>

#include "api/engine.h"

namespace korvi::api {

// Engines of their own for the library's tests, beside the process-wide one.
struct EngineAccess {
    static std::unique_ptr<Engine> make() { return std::unique_ptr<Engine>(new Engine()); }
    static EngineImpl& impl(Engine& engine) { return *engine.m_impl; }
};

}  // namespace korvi::api
