// The browser program's process with its command channel (descriptor 3 in the
// child, which it reads), its event channel (descriptor 4, which it writes) and its
// standard error. Loop thread only.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pageloom::detail {

class ChildProcess {
public:
    // Starts the program with `argv` (argument 0 is the program path). The error is
    // the system's text for why it could not start.
    static std::expected<ChildProcess, std::string> launch(std::vector<std::string> const& argv);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    // Waits for the program to end as endProcess does, then closes the channels.
    ~ChildProcess();

    int commandFd() const { return m_commandFd; }  // non-blocking, we write
    int eventFd() const { return m_eventFd; }      // non-blocking, we read
    int stderrFd() const { return m_stderrFd; }    // non-blocking, we read
    pid_t pid() const { return m_pid; }

    // Waits up to a second for the program to exit; while it has not, sends it the
    // terminate signal and waits again, three times, then kills it; returns once it
    // has exited and is reaped, with how it ended ("exit status 0", "signal 9"), or
    // the empty text when it had ended before or could not be reaped here.
    std::string endProcess();

private:
    ChildProcess() = default;
    // True once the program has exited and was reaped; `ended` says how.
    bool waitExit(int timeoutMs, std::string& ended);

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_commandFd = -1;
    int m_eventFd = -1;
    int m_stderrFd = -1;
};

}  // namespace pageloom::detail
