#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    int connectionCount = 0;
    bool console = false;
    bool vlcHardwareDecoding = false;
    // Answered on standard output before anything else is built, no display needed.
    bool help = false;
    bool version = false;
};

// "t"/"threads" with the first positional argument as connection count, "c"/"Console",
// "vlc-use-hw-dec", "h"/"help", "version"; errors and unknown options, Qt's own
// among them, are ignored.
CommandLine parseCommandLine(QStringList const& arguments);
// The options and the variables the program reads, as --help prints them.
QString commandLineHelp();
