// The measurement web service: POST "/ruvaV2/<operation>" with enciphered JSON bodies.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "envelope.h"
#include "http_types.h"

namespace korvi::testbed {

class Router;

// What an operation's answer is built from.
struct OperationCall {
    Request const& request;
    nlohmann::json const& body;  // the deciphered request
};

using Operation = std::function<nlohmann::json(OperationCall const&)>;

class WebService {
public:
    WebService();

    void registerRoutes(Router& router);

    // Replaces the answer document of an operation until reset (tokens are still checked).
    void setAnswer(std::string const& operation, nlohmann::json document);
    void reset();
    // Tokens the authentication operation has handed out.
    std::set<std::string> tokens() const;

private:
    Response handle(Request const& request);
    std::string issueToken();
    bool knowsToken(std::string const& token) const;

    std::optional<Envelope> m_envelope;
    std::string m_keyProblem;
    std::map<std::string, Operation> m_operations;
    mutable std::mutex m_mutex;
    std::set<std::string> m_tokens;
    std::map<std::string, nlohmann::json> m_answers;
};

}  // namespace korvi::testbed
