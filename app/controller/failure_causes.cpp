#include "controller/failure_causes.h"

#include <string_view>

namespace {

bool codeIn(korvi::EventType event, int from, int to) {
    auto const code = static_cast<int>(event);
    return code >= from && code < to;
}

}  // namespace

bool isNetworkLossEvent(korvi::EventType event) {
    using enum korvi::EventType;
    // A connection coming back (26010) lies between them, and is no loss.
    return codeIn(event, int(KorviEventNetworkUnavailable), int(KorviEventNetworkConnection)) ||
        codeIn(event, int(KorviEventNetworkDisconnection), int(KorviEventNetworkUpdated));
}

bool isNetworkChangeEvent(korvi::EventType event) {
    return codeIn(event, int(korvi::EventType::KorviEventNetworkChangeType), 28000);
}

bool certificateRefused(std::optional<korvi::Test> const& test) {
    return test && std::string_view(test->errorText()).starts_with(korvi::util::kCertificateRefusedText);
}
