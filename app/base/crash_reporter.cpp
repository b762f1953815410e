#include "base/crash_reporter.h"

#include <QDateTime>
#include <QDir>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

#include <boost/stacktrace.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crash_report {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};

struct State {
    std::mutex mutex;
    std::string databasePath;
    std::string release;
    std::string dsn;
    std::function<std::map<std::string, std::string>()> attachments;
    std::string user;
    std::map<std::string, std::string> device;
    std::vector<char> alternateStack;
    std::atomic<bool> installed{false};
};

State& state() {
    static State instance;
    return instance;
}

// A folder only this user reaches: created 0700, never a symbolic link, owned by us.
bool makePrivateFolder(QString const& path) {
    QByteArray const native = QFile::encodeName(QDir::cleanPath(path));
    QDir().mkpath(QFileInfo(QDir::cleanPath(path)).path());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

char const* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "signal";
    }
}

void onFatalSignal(int signal) {
    writeReport(signalName(signal));
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise(signal);
}

void writeAll(int fd, std::string const& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t const written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0)
            return;
        done += std::size_t(written);
    }
}

}  // namespace

bool init(Options const& options, QString const& fallbackPath) {
    State& s = state();
    QString folder = options.databasePath;
    if (!makePrivateFolder(folder)) {
        folder = fallbackPath;
        if (!makePrivateFolder(folder))
            return false;
    }
    {
        std::lock_guard lock(s.mutex);
        s.databasePath = QFile::encodeName(QDir::cleanPath(folder)).toStdString();
        s.release = options.release.toStdString();
        s.dsn = options.dsn.toStdString();
        s.attachments = options.attachments;
    }
    s.alternateStack.resize(std::max<std::size_t>(SIGSTKSZ, 64 * 1024));
    stack_t stack{};
    stack.ss_sp = s.alternateStack.data();
    stack.ss_size = s.alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
    s.installed = true;
    return true;
}

void setUser(QString const& id, QString const& name, QString const& email) {
    std::lock_guard lock(state().mutex);
    state().user = "id=" + id.toStdString() + " name=" + name.toStdString() + " email=" + email.toStdString();
}

void setDeviceContext(std::map<std::string, std::string> const& values) {
    std::lock_guard lock(state().mutex);
    state().device = values;
}

QString databasePath() {
    std::lock_guard lock(state().mutex);
    return QFile::decodeName(QByteArray::fromStdString(state().databasePath));
}

void close() {
    State& s = state();
    if (!s.installed.exchange(false))
        return;
    for (int signal : kFatalSignals)
        ::signal(signal, SIG_DFL);
}

// Runs in a dying process: the fields are read without their lock, which the
// crashed thread may hold.
std::string writeReport(char const* reason) {
    State& s = state();
    std::ostringstream report;
    report << "release: " << s.release << "\nreason: " << reason << "\nuser: " << s.user << "\ncontext device:";
    for (auto const& [key, value] : s.device)
        report << "\n  " << key << ": " << value;
    report << "\n--- stacktrace\n" << boost::stacktrace::stacktrace();
    if (s.attachments) {
        for (auto const& [name, content] : s.attachments())
            report << "--- attachment " << name << " (" << content.size() << " bytes)\n" << content;
    }
    std::string const path = s.databasePath + "/report-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "-" +
        std::to_string(::getpid()) + ".txt";
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    writeAll(fd, report.str());
    ::close(fd);
    return path;
}

}  // namespace crash_report
