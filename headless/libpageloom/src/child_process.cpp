#include "child_process.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pageloom::detail {

namespace {

// Descriptors we hand to the child are first moved above the ones it expects, so
// that duplicating them onto 2, 3 and 4 never collides with a source descriptor.
constexpr int kFirstFreeFd = 10;
// A program that has not exited after this many terminate signals, a second apart,
// is killed: one that ignores them would otherwise hold its caller for ever.
constexpr int kTerminateSignals = 3;

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

int moveAbove(int fd) {
    int const moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
    ::close(fd);
    return moved;
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// One end for us and one for the child. Stream sockets rather than pipes, so a
// write to a program that went away fails with EPIPE instead of raising SIGPIPE.
bool channel(int& ours, int& theirs, bool stream) {
    int fds[2];
    int const made = stream ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) : ::pipe2(fds, O_CLOEXEC);
    if (made != 0) {
        return false;
    }
    ours = moveAbove(fds[0]);
    theirs = moveAbove(fds[1]);
    return ours >= 0 && theirs >= 0;
}

}  // namespace

std::expected<ChildProcess, std::string> ChildProcess::launch(std::vector<std::string> const& argv) {
    ChildProcess child;
    int childCommand = -1;
    int childEvent = -1;
    int childStderr = -1;
    int stderrRead = -1;
    auto const closeChildEnds = [&] {
        closeFd(childCommand);
        closeFd(childEvent);
        closeFd(childStderr);
    };
    if (!channel(child.m_commandFd, childCommand, true) || !channel(child.m_eventFd, childEvent, true) ||
        !channel(stderrRead, childStderr, false)) {
        int const error = errno;
        closeChildEnds();
        closeFd(stderrRead);
        return std::unexpected(std::strerror(error));
    }
    child.m_stderrFd = stderrRead;

    std::vector<char*> args;
    for (auto const& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childStderr, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childCommand, 3);
    posix_spawn_file_actions_adddup2(&actions, childEvent, 4);
    pid_t pid = -1;
    int const spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    closeChildEnds();
    if (spawned != 0) {
        return std::unexpected(std::strerror(spawned));
    }
    child.m_pid = pid;
    child.m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    setNonBlocking(child.m_commandFd);
    setNonBlocking(child.m_eventFd);
    setNonBlocking(child.m_stderrFd);
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_pidFd(std::exchange(other.m_pidFd, -1)),
      m_commandFd(std::exchange(other.m_commandFd, -1)),
      m_eventFd(std::exchange(other.m_eventFd, -1)),
      m_stderrFd(std::exchange(other.m_stderrFd, -1)) {}

ChildProcess::~ChildProcess() {
    endProcess();
    closeFd(m_commandFd);
    closeFd(m_eventFd);
    closeFd(m_stderrFd);
}

std::string ChildProcess::endProcess() {
    std::string ended;
    if (m_pid < 0) {
        return ended;
    }
    int terminations = 0;
    while (!waitExit(1000, ended)) {
        ::kill(m_pid, terminations < kTerminateSignals ? SIGTERM : SIGKILL);
        ++terminations;
    }
    m_pid = -1;
    closeFd(m_pidFd);
    return ended;
}

bool ChildProcess::waitExit(int timeoutMs, std::string& ended) {
    if (m_pidFd >= 0) {
        pollfd entry{m_pidFd, POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&entry, 1, timeoutMs)) < 0 && errno == EINTR) {}
        if (ready == 0) {
            return false;
        }
    }
    // Without a process descriptor (an old kernel) the wait is unbounded.
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {}
    if (reaped == m_pid) {
        ended = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return true;
}

}  // namespace pageloom::detail
