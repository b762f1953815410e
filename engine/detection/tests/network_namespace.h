#pragma once

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <fmt/format.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace korvi::detection::test {

// A network namespace the test makes and removes, named uniquely per process. Code
// runs inside it on a thread of its own that enters it; threads that thread starts
// stay inside too.
class NetworkNamespace {
public:
    // None, with the reason in `whyNot`, where namespaces cannot be made.
    static std::optional<NetworkNamespace> make(std::string& whyNot) {
        if (::geteuid() != 0) {
            whyNot = "making network namespaces needs root";
            return std::nullopt;
        }
        static std::atomic<int> counter{0};
        std::string name = fmt::format("korvi-det-{}-{}", ::getpid(), counter++);
        if (!command("ip netns add " + name)) {
            whyNot = "the ip command cannot make network namespaces here";
            return std::nullopt;
        }
        NetworkNamespace made(std::move(name));
        made.ip("link set lo up");
        return made;
    }

    NetworkNamespace(NetworkNamespace&& other) noexcept : m_name(std::exchange(other.m_name, {})) {}
    NetworkNamespace& operator=(NetworkNamespace&& other) noexcept {
        std::swap(m_name, other.m_name);
        return *this;
    }
    ~NetworkNamespace() {
        if (!m_name.empty())
            command("ip netns del " + m_name);
    }

    std::string const& name() const { return m_name; }

    // Runs "ip <arguments>" inside; false when it failed.
    bool ip(std::string const& arguments) const { return command("ip -n " + m_name + " " + arguments); }

    // Moves the calling thread into the namespace for good; false when it cannot.
    bool enter() const {
        int const fd = ::open(("/run/netns/" + m_name).c_str(), O_RDONLY | O_CLOEXEC);
        bool const entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            ::close(fd);
        return entered;
    }

    // Runs the function on a thread inside the namespace and waits for it.
    template <typename Function>
    void run(Function&& function) const {
        bool entered = false;
        std::thread inside([&] {
            entered = enter();
            if (entered)
                function();
        });
        inside.join();
        if (!entered)
            throw std::runtime_error("cannot enter network namespace " + m_name);
    }

    // The same, with the namespace's own /sys mounted in a mount namespace of that
    // thread's, so that udev sees the namespace's interfaces; false when it cannot be.
    template <typename Function>
    bool runWithOwnSysfs(Function&& function) const {
        bool mounted = false;
        run([&] {
            mounted = ::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount("sysfs", "/sys", "sysfs", 0, nullptr) == 0;
            if (mounted)
                function();
        });
        return mounted;
    }

private:
    explicit NetworkNamespace(std::string name) : m_name(std::move(name)) {}

    static bool command(std::string const& line) { return std::system((line + " >/dev/null 2>&1").c_str()) == 0; }

    std::string m_name;
};

}  // namespace korvi::detection::test
