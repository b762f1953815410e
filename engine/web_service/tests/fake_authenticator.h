#pragma once

#include <expected>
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
    Task<TokenResult> waitToken() override { co_return answer; }

    TokenResult answer = std::unexpected(AuthenticationOutcome::Failed);
    // What waitToken gives once authenticate was called; none: the answer stays.
    std::optional<TokenResult> answerAfterAttempt;
    std::vector<ExchangeFunction> started;
    std::vector<ExchangeFunction> attempts;
};

}  // namespace korvi::web_service::test
