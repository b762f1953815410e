#include "controller/start_up_steps.h"

#include <algorithm>

#include "web_service/account_host.h"

std::deque<StartUpStep> startUpSteps() {
    using enum StartUpStep;
    return {CheckNetwork, Authentification,     CheckGDPR,   Hello, CheckGDPR, GetAppConfig,
            GDPR,         CheckDeleteHistories, CheckVersion};
}

bool dropStartUpStep(std::deque<StartUpStep>& steps, StartUpStep step) {
    auto const found = std::ranges::find(steps, step);
    if (found == steps.end())
        return false;
    steps.erase(found);
    return true;
}

StartUpNotice parseStartUpNotice(QString const& text) {
    if (text == QLatin1String(kAuthenticationDoneNotice))
        return StartUpNotice::AuthenticationDone;
    if (text == QLatin1String("401&InitPhase&GDPRexist"))
        return StartUpNotice::UnauthorisedWithConsent;
    if (text == QLatin1String("HelloResponse"))
        return StartUpNotice::HelloAnswered;
    if (text == QLatin1String("Error&Hello"))
        return StartUpNotice::HelloFailed;
    if (text == QLatin1String(kAuthenticationFailedNotice))
        return StartUpNotice::AuthenticationFailed;
    if (text == QLatin1String(kStepServiceFailedNotice))
        return StartUpNotice::StepServiceFailed;
    return StartUpNotice::Next;
}
