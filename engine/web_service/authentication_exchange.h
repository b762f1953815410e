#pragma once

#include "runtime/async/task.h"
#include "web_service/authenticator.h"
#include "web_service/error.h"
#include "web_service/messages/authentication_messages.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

// The authentication request as the engine's settings and device record fill it now.
AuthenticationRequest makeAuthenticationRequest(model::EngineSettings const& settings);

// The authentication operation with the shared request-step policy; it carries no token.
Task<Result<AuthenticationResponse>> authenticationRequest(WebServiceComponent& component,
                                                           AuthenticationRequest const& request, IpFamily family);

// The error an operation fails with when it got an outcome instead of a token.
Error authenticationOutcomeError(WebServiceComponent& component, AuthenticationOutcome outcome);

}  // namespace korvi::web_service
