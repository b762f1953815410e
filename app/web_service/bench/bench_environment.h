// What the account client's benchmarks share: the settings that point the
// program at the stand-in, and the machine's load average for the figures.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "testbed/fixture/probe_hosts.h"
#include "testbed/fixture/testbed_process.h"

// "NAME=value" entries: the stand-in's web service, its CA, and a probe host that accepts.
inline std::vector<std::string> programEnvironment(korvi::testbed::TestbedProcess const& standIn) {
    std::vector<std::string> environment{"SSL_CERT_FILE=" + standIn.caFile(),
                                         "KORVI_CONNECTIVITY_PROBE_HOST=" +
                                             korvi::testbed::acceptingProbeHost(standIn)};
    for (auto const& [name, value] : standIn.engineSettings())
        environment.push_back(name + "=" + value);
    return environment;
}

// A started program's "NAME=value" entries: this process's, less those `own`
// gives again, then `own` (getenv takes the first of a name).
inline std::vector<std::string> childEnvironment(std::vector<std::string> const& own) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string const variable = *entry;
        std::string const name = variable.substr(0, variable.find('='));
        if (std::none_of(own.begin(), own.end(),
                         [&](std::string const& given) { return given.substr(0, given.find('=')) == name; }))
            variables.push_back(variable);
    }
    variables.insert(variables.end(), own.begin(), own.end());
    return variables;
}

// The first line of /proc/loadavg.
inline std::string loadAverage() {
    std::string line = "unknown\n";
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        char buffer[128];
        if (std::fgets(buffer, sizeof buffer, file))
            line = buffer;
        std::fclose(file);
    }
    return line;
}
