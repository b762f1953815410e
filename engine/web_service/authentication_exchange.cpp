#include "web_service/authentication_exchange.h"

#include "runtime/events/event_position.h"
#include "web_service/log.h"
#include "web_service/request_step.h"

namespace korvi::web_service {
namespace {

using events::EventPosition;

}  // namespace

AuthenticationRequest makeAuthenticationRequest(model::EngineSettings const& settings) {
    auto const& device = settings.device;
    return AuthenticationRequest{
        .appService = "engine",
        .userIdentity = settings.userIdentity,
        .userCredential = settings.userCredential,
        .appPlatform = settings.info.app.appPlatform,
        .appVersion = settings.info.app.appVersion,
        .hwBrand = device.systemBrand,
        .hwModel = device.systemModel,
        .uuid = device.uuid,
        .packageName = settings.appId,
        .sc = "",
        .engineVersion = settings.info.app.engineVersion,
        .os = device.os,
        .osVersion = device.osVersion,
        .osType = device.osType,
        .cpuArch = device.cpuArchitecture,
    };
}

Task<Result<AuthenticationResponse>> authenticationRequest(WebServiceComponent& component,
                                                           AuthenticationRequest const& request, IpFamily family) {
    return requestStep(component.infraCheck(), webServiceCall(component.client(), request, &component, family),
                       &component);
}

Task<ExchangeResult> WebServiceComponent::authenticate() {
    // Read afresh for every exchange: the user may have changed meanwhile.
    AuthenticationRequest const request = makeAuthenticationRequest(m_engineSettings);
    auto const response = co_await authenticationRequest(*this, request, IpFamily::Unspecified);
    if (response)
        co_return AuthenticationResult{
            .token = response->Token,
            .remainingTime = response->RemainingTime,
            .safetyInterval = response->SafetyInterval,
            .retryInterval = response->RetryInterval,
        };
    webServiceLogger().error("authentication failed: {}", response.error().message);
    switch (response.error().kind) {
    case ErrorKind::authenticationErrorForbidden:
        m_authenticator.authenticate(exchangeFunction());
        co_return std::unexpected(ExchangeFailure(AuthenticationOutcome::Failed, failureText(response.error())));
    case ErrorKind::parsingCancelled:
        co_return std::unexpected(AuthenticationOutcome::Cancelled);
    default:
        co_return std::unexpected(ExchangeFailure(AuthenticationOutcome::Failed, failureText(response.error())));
    }
}

Task<AuthenticationOutcome> WebServiceComponent::startAuthentication() {
    m_authenticator.start(exchangeFunction());
    auto const token = co_await m_authenticator.waitToken();
    co_return token ? AuthenticationOutcome::Success : token.error();
}

Error authenticationOutcomeError(WebServiceComponent& component, AuthenticationOutcome outcome) {
    if (outcome != AuthenticationOutcome::Failed)
        return Error(ErrorKind::parsingCancelled, EventPosition::KorviEventNetworkWsErrorCancel,
                     "Authentication cancelled");
    Error error = component.engineSettings().info.infraCheck.alive
        ? Error(ErrorKind::authenticationErrorForbidden, EventPosition::KorviEventEngineInvalidToken, "invalid token")
        : Error(ErrorKind::communicationError, EventPosition::KorviEventNetworkWsErrorInfraDown, "infra down");
    // A certificate refused to the sign-in is no invalid token nor a silent service.
    error.cause = component.authenticator().failureReason();
    return error;
}

}  // namespace korvi::web_service
