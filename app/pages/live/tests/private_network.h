// A network of the test program's own: loopback, where the stand-in listens, and
// one link carrying the default route, so that the engine finds a connected
// machine without any traffic leaving the program's namespace.
#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

// The route check's resolvers: beyond the link, where nothing answers and nothing is sent.
inline constexpr char kPrivateResolverIpv4[] = "198.18.0.53";
inline constexpr char kPrivateResolverIpv6[] = "2001:db8:ff::53";

namespace private_network_detail {

inline bool writeFile(char const* path, std::string const& text) {
    int const fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

}  // namespace private_network_detail

// Moves the process into a new network namespace (and, without root, a user
// namespace of its own); call it first in main, while the process has one
// thread. Empty on success, else why it could not.
inline QString enterPrivateNetwork() {
    using private_network_detail::writeFile;
    uid_t const uid = ::getuid();
    gid_t const gid = ::getgid();
    bool const root = ::geteuid() == 0;
    if (::unshare(root ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return QStringLiteral("network namespaces cannot be made here");
    if (!root &&
        (!writeFile("/proc/self/setgroups", "deny") ||
         !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
         !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
        return QStringLiteral("the user namespace could not be mapped");
    char const* const setUp =
        "ip link set lo up && ip link add korvi0 type veth peer name korvi1 && "
        "ip addr add 198.18.0.2/24 dev korvi0 && ip link set korvi1 up && "
        "ip link set korvi0 up && ip route add default via 198.18.0.1 dev korvi0";
    if (std::system(setUp) != 0)
        return QStringLiteral("the ip command could not set up the link");
    return {};
}
