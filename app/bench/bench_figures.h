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

// The resident set size of a process in KiB, 0 when it cannot be read.
inline double residentKiB(int pid) {
    std::string const path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "VmRSS: %lf kB", &kib) == 1)
            break;
    std::fclose(file);
    return kib;
}
