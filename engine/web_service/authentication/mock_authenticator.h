#pragma once

#include <string_view>

#include "web_service/authenticator.h"

namespace korvi::web_service {

// The token every operation carries when a MockAuthenticator stands in.
inline constexpr std::string_view kMockAuthenticatorToken = "korvi-mock-token";

// A token holder that never talks to the web service: it always has the placeholder token.
class MockAuthenticator : public Authenticator {
public:
    void start(ExchangeFunction exchange) override;
    void authenticate(ExchangeFunction exchange) override;
    void authenticateWhenMissing(ExchangeFunction exchange) override;
    Task<TokenResult> waitToken() override;
};

}  // namespace korvi::web_service
