// CPU time of a process, of its threads and of the X server of the display, read from /proc.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>

// This process's CPU time so far, every thread's, in seconds.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto const seconds = [](timeval const& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The calling thread's CPU time so far, in seconds.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// User and system CPU time of a process in clock ticks; -1 when it cannot be read.
inline long long cpuTicks(pid_t pid) {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file)
        return -1;
    char line[2048];
    bool const read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The name may hold blanks: the fields after it start past its closing parenthesis.
    char const* rest = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!rest || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return -1;
    return static_cast<long long>(user + system);
}

// The X server of this process's display: the process whose command line names the display.
inline std::optional<pid_t> displayServer() {
    char const* display = std::getenv("DISPLAY");
    if (!display)
        return std::nullopt;
    std::string const wanted(display);
    for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
        std::string const name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::FILE* file = std::fopen((entry.path() / "cmdline").c_str(), "r");
        if (!file)
            continue;
        char buffer[4096];
        std::size_t const got = std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
        std::vector<std::string> arguments;
        for (std::size_t at = 0; at < got; at += arguments.back().size() + 1)
            arguments.emplace_back(buffer + at);
        bool const isServer = !arguments.empty() && (arguments[0].ends_with("Xvfb") || arguments[0].ends_with("Xorg"));
        if (isServer && std::find(arguments.begin(), arguments.end(), wanted) != arguments.end())
            return pid_t(std::stoi(name));
    }
    return std::nullopt;
}

// Each thread's CPU time so far in seconds, summed by thread name.
inline std::map<std::string, double> cpuSecondsByThread() {
    std::map<std::string, double> byName;
    DIR* const tasks = opendir("/proc/self/task");
    if (!tasks)
        return byName;
    while (dirent const* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string const task = std::string("/proc/self/task/") + entry->d_name;
        char name[64] = {};
        unsigned long long runNs = 0;
        std::FILE* comm = std::fopen((task + "/comm").c_str(), "r");
        std::FILE* stat = std::fopen((task + "/schedstat").c_str(), "r");
        if (comm && stat && std::fgets(name, sizeof name, comm) && std::fscanf(stat, "%llu", &runNs) == 1) {
            std::string thread(name);
            while (!thread.empty() && thread.back() == '\n')
                thread.pop_back();
            byName[thread] += double(runNs) / 1e9;
        }
        if (comm)
            std::fclose(comm);
        if (stat)
            std::fclose(stat);
    }
    closedir(tasks);
    return byName;
}

// The CPU each thread name took from `before` to now.
inline std::map<std::string, double> cpuSecondsByThreadSince(std::map<std::string, double> const& before) {
    std::map<std::string, double> used = cpuSecondsByThread();
    for (auto& [name, seconds] : used)
        if (auto const earlier = before.find(name); earlier != before.end())
            seconds -= earlier->second;
    return used;
}
