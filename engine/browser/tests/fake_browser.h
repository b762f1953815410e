#pragma once

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace korvi::browser::test {

// The client library's fake browser program, playing a script from a folder of its
// own, named to it through the environment while this lives.
class FakeBrowser {
public:
    explicit FakeBrowser(nlohmann::json const& script = nlohmann::json::object()) {
        char pattern[] = "/tmp/korvi-fake-browser-XXXXXX";
        m_dir = mkdtemp(pattern);
        std::ofstream(m_dir + "/script.json") << script.dump();
        setenv("PAGELOOM_FAKE_DIR", m_dir.c_str(), 1);
    }
    ~FakeBrowser() {
        unsetenv("PAGELOOM_FAKE_DIR");
        std::filesystem::remove_all(m_dir);
    }
    FakeBrowser(FakeBrowser const&) = delete;
    FakeBrowser& operator=(FakeBrowser const&) = delete;

    static std::string program() { return KORVI_FAKE_BROWSER; }

    // The methods the program received, in order.
    std::vector<std::string> methods() const {
        std::vector<std::string> methods;
        std::ifstream record(m_dir + "/record.jsonl");
        for (std::string line; std::getline(record, line);) {
            auto const entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.contains("method"))
                methods.push_back(entry["method"].get<std::string>());
        }
        return methods;
    }

    // The program's process id, or -1 before it started.
    int pid() const {
        std::ifstream record(m_dir + "/record.jsonl");
        for (std::string line; std::getline(record, line);) {
            auto const entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.contains("pid"))
                return entry["pid"].get<int>();
        }
        return -1;
    }

    // Kills the programs this test program started from the fake, as a browser that
    // dies would end.
    static void killAll() {
        for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string pid, name, state;
            long parent = 0;
            if (stat >> pid >> name >> state >> parent && parent == getpid() &&
                name.find("pageloom_fake") != std::string::npos)
                kill(std::stoi(pid), SIGKILL);
        }
    }

private:
    std::string m_dir;
};

}  // namespace korvi::browser::test
