// Makes file modes bind the calling thread even when it runs as root.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root passes over file modes; while this lives the calling thread does not,
// so a read-only folder is read-only to it too. Capabilities are per thread:
// only what this thread opens is refused.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (m_reduced)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileOverride(WithoutFileOverride const&) = delete;
    WithoutFileOverride& operator=(WithoutFileOverride const&) = delete;

    // False when the thread kept its override (then a read-only folder is not read-only to it).
    bool inEffect() const { return m_reduced || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};
