#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// min, median and max of a series, printed on one line.
inline void printFigures(std::string const& name, std::vector<double> values, char const* unit) {
    if (values.empty()) {
        std::printf("%-34s no samples\n", name.c_str());
        return;
    }
    std::sort(values.begin(), values.end());
    std::size_t const n = values.size();
    double const median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%-34s n=%zu min %.2f median %.2f max %.2f %s\n", name.c_str(), n, values.front(), median,
                values.back(), unit);
}

// One figure of a process's file under /proc, in KiB: `field` as "VmRSS:"; 0 when it cannot be read.
inline double procKiB(int pid, char const* file, std::string const& field) {
    std::string const path = "/proc/" + std::to_string(pid) + "/" + file;
    std::FILE* stream = std::fopen(path.c_str(), "r");
    if (!stream)
        return 0;
    char line[256];
    double kib = 0;
    std::string const format = field + " %lf kB";
    while (std::fgets(line, sizeof line, stream))
        if (std::sscanf(line, format.c_str(), &kib) == 1)
            break;
    std::fclose(stream);
    return kib;
}

// The resident set size of a process in KiB, 0 when it cannot be read.
inline double residentKiB(int pid) {
    return procKiB(pid, "status", "VmRSS:");
}
