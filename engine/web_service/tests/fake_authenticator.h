#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "web_service/authenticator.h"

namespace korvi::web_service::test {

// Hands out a fixed answer at once and remembers what it was asked.
class FakeAuthenticator : public Authenticator {
public:
    void start(ExchangeFunction exchange) override { started.push_back(std::move(exchange)); }
    void authenticate(ExchangeFunction exchange) override {
        attempts.push_back(std::move(exchange));
        if (answerAfterAttempt)
            answer = *answerAfterAttempt;
    }
    void authenticateWhenMissing(ExchangeFunction exchange) override { unpacedAttempts.push_back(std::move(exchange)); }
    Task<TokenResult> waitToken() override { co_return answer; }
    void onTokenReceived(std::function<void()> listener) override { listeners.push_back(std::move(listener)); }
    // As a holder does once a new token has come.
    void tokenReceived() {
        for (auto const& listener : listeners)
            listener();
    }

    TokenResult answer = std::unexpected(AuthenticationOutcome::Failed);
    // What waitToken gives once authenticate was called; none: the answer stays.
    std::optional<TokenResult> answerAfterAttempt;
    std::vector<ExchangeFunction> started;
    std::vector<ExchangeFunction> attempts;
    std::vector<ExchangeFunction> unpacedAttempts;
    std::vector<std::function<void()>> listeners;
};

}  // namespace korvi::web_service::test
