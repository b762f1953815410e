// A stand-in for the browser program in the client's tests. It speaks the client's
// channel (NUL-ended JSON on descriptors 3 and 4), records its command line and pid, every
// command and every terminate signal into $PAGELOOM_FAKE_DIR/record.jsonl, and
// plays what $PAGELOOM_FAKE_DIR/script.json asks for:
//   "results":  {method: result}      reply result (an object with "error" replies an error)
//   "events":   {method: [text...]}   raw messages sent right after that method's reply
//   "silent":   [method...]           methods never answered
//   "exitOn":   method                exit without answering when it arrives ...
//   "tail":     text                  ... after writing this text without its NUL
//   "exitStarts": n                   ... only in the first n programs started on this folder
//   "stderr":   [line...]             written to standard error at start
//   "stayAfterClose": true            keep running after answering Browser.close
//   "ignoreTerm": n                   survive the first n terminate signals
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using nlohmann::json;

namespace {

int gRecordFd = -1;
volatile sig_atomic_t gTermsLeft = 0;

void record(std::string const& line) {
    std::string const text = line + "\n";
    [[maybe_unused]] auto const written = ::write(gRecordFd, text.data(), text.size());
}

void onTerminate(int) {
    constexpr char kLine[] = "{\"signal\":\"TERM\"}\n";
    [[maybe_unused]] auto const written = ::write(gRecordFd, kLine, sizeof kLine - 1);
    if (gTermsLeft <= 0) {
        ::_exit(0);
    }
    gTermsLeft = gTermsLeft - 1;
}

void sendRaw(std::string const& text, bool terminate = true) {
    std::string message = text;
    if (terminate) {
        message.push_back('\0');
    }
    std::size_t sent = 0;
    while (sent < message.size()) {
        auto const written = ::write(4, message.data() + sent, message.size() - sent);
        if (written <= 0) {
            ::_exit(0);
        }
        sent += static_cast<std::size_t>(written);
    }
}

json defaultResult(std::string const& method) {
    if (method == "Target.createTarget") {
        return {{"targetId", "T1"}};
    }
    if (method == "Target.attachToTarget") {
        return {{"sessionId", "S1"}};
    }
    if (method == "Page.navigate") {
        return {{"frameId", "T1"}, {"loaderId", "L1"}};
    }
    return json::object();
}

}  // namespace

int main(int argc, char** argv) {
    char const* dir = std::getenv("PAGELOOM_FAKE_DIR");
    if (dir == nullptr) {
        return 2;
    }
    std::string const base(dir);
    gRecordFd = ::open((base + "/record.jsonl").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    json script = json::object();
    if (std::ifstream in(base + "/script.json"); in) {
        script = json::parse(in);
    }
    gTermsLeft = script.value("ignoreTerm", 0);
    // Programs started before this one on the folder, each of which recorded one argv line.
    int earlierStarts = 0;
    if (std::ifstream earlier(base + "/record.jsonl"); earlier) {
        for (std::string line; std::getline(earlier, line);) {
            earlierStarts += line.rfind("{\"argv\"", 0) == 0 ? 1 : 0;
        }
    }
    bool const exits = earlierStarts < script.value("exitStarts", earlierStarts + 1);
    struct sigaction action {};
    action.sa_handler = onTerminate;
    ::sigaction(SIGTERM, &action, nullptr);

    json args = json::array();
    for (int i = 0; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    record(json{{"argv", args}, {"pid", ::getpid()}}.dump());
    for (auto const& line : script.value("stderr", json::array())) {
        std::cerr << line.get<std::string>() << std::endl;
    }

    std::string pending;
    char buffer[65536];
    for (;;) {
        auto const got = ::read(3, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return 0;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (auto end = pending.find('\0'); end != std::string::npos; end = pending.find('\0')) {
            auto const command = json::parse(pending.substr(0, end));
            pending.erase(0, end + 1);
            record(command.dump());
            auto const method = command.at("method").get<std::string>();
            if (exits && script.value("exitOn", "") == method) {
                if (script.contains("tail")) {
                    sendRaw(script.at("tail").get<std::string>(), false);
                }
                ::_exit(0);
            }
            auto const silent = script.value("silent", json::array());
            if (std::find(silent.begin(), silent.end(), method) == silent.end()) {
                json reply{{"id", command.at("id")}};
                auto const results = script.value("results", json::object());
                auto const result = results.contains(method) ? results.at(method) : defaultResult(method);
                if (result.is_object() && result.contains("error")) {
                    reply["error"] = result.at("error");
                } else {
                    reply["result"] = result;
                }
                if (command.contains("sessionId")) {
                    reply["sessionId"] = command.at("sessionId");
                }
                sendRaw(reply.dump());
            }
            for (auto const& event : script.value("events", json::object()).value(method, json::array())) {
                sendRaw(event.get<std::string>());
            }
            if (method == "Browser.close" && !script.value("stayAfterClose", false)) {
                return 0;
            }
        }
    }
}
