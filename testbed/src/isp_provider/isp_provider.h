// An internet provider's API as the web service names it for a test: a start
// call that hands out a session identifier and an end call that takes it back.
// Served only on the "isp" listener; thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_types.h"

namespace korvi::testbed {

class Router;
class StopSignal;

enum class IspCall { Start, End };

// What a call answers instead of its default, until reset.
struct IspAnswer {
    std::optional<int> status{};
    std::optional<std::string> body{};
    int delayMs = 0;  // waits this long before answering
};

// One call as the provider received it.
struct IspCallRecord {
    IspCall call = IspCall::Start;
    std::string method{};
    std::string target{};  // as on the request line, still percent-encoded
    std::string path{};
    Headers headers{};
    std::string body{};
};

class IspProvider {
public:
    explicit IspProvider(StopSignal const& stop) : m_stop(stop) {}

    void registerRoutes(Router& router);

    void setAnswer(IspCall call, IspAnswer answer);
    // Default answers again, no calls recorded, identifiers counted from 1.
    void reset();
    std::vector<IspCallRecord> calls() const;

private:
    Response handle(IspCall call, Request const& request);

    StopSignal const& m_stop;
    mutable std::mutex m_mutex;
    std::map<IspCall, IspAnswer> m_answers;
    std::vector<IspCallRecord> m_calls;
    std::uint64_t m_nextSession = 1;
};

}  // namespace korvi::testbed
