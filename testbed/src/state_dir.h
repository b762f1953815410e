// The folder that holds the throwaway CA and certificates.
#pragma once

#include <optional>
#include <string>

namespace korvi::testbed {

class StateDir {
public:
    // The given folder (made if missing, kept at exit) or a fresh temporary one (removed at exit).
    explicit StateDir(std::optional<std::string> const& given);
    ~StateDir();
    StateDir(StateDir const&) = delete;
    StateDir& operator=(StateDir const&) = delete;

    void removeIfTemporary();
    std::string const& path() const { return m_path; }
    std::string file(std::string const& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    bool m_temporary = false;
};

}  // namespace korvi::testbed
