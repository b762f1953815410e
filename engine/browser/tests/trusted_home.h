#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace korvi::browser::test {

// A temporary home whose NSS database trusts one CA, set as HOME while this lives: the
// browser program takes its trust from there, so a stand-in's certificate is checked,
// never ignored.
class TrustedHome {
public:
    explicit TrustedHome(std::string const& caFile) {
        char pattern[] = "/tmp/korvi-home-XXXXXX";
        m_home = mkdtemp(pattern);
        auto const database = m_home + "/.pki/nssdb";
        std::filesystem::create_directories(database);
        m_ready = run("certutil -d sql:" + database + " -N --empty-password") &&
            run("certutil -d sql:" + database + " -A -n korvi-testbed -t C,, -i " + caFile);
        if (char const* home = std::getenv("HOME"))
            m_previous = home;
        setenv("HOME", m_home.c_str(), 1);
    }
    ~TrustedHome() {
        if (m_previous)
            setenv("HOME", m_previous->c_str(), 1);
        else
            unsetenv("HOME");
        std::filesystem::remove_all(m_home);
    }
    TrustedHome(TrustedHome const&) = delete;
    TrustedHome& operator=(TrustedHome const&) = delete;

    bool ready() const { return m_ready; }

private:
    static bool run(std::string const& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

    std::string m_home;
    std::optional<std::string> m_previous;
    bool m_ready = false;
};

}  // namespace korvi::browser::test
