#pragma once

#include <QStringList>

struct CommandLine {
    int connectionCount = 0;
    bool console = false;
    bool vlcHardwareDecoding = false;
};

// "t"/"threads" with the first positional argument as connection count, "c"/"Console",
// "vlc-use-hw-dec"; errors and unknown options are ignored.
CommandLine parseCommandLine(QStringList const& arguments);
