#include "base/command_line.h"

#include <QCommandLineParser>

CommandLine parseCommandLine(QStringList const& arguments) {
    QCommandLineParser parser;
    QCommandLineOption const threads({"t", "threads"}, QStringLiteral("Connection count"));
    QCommandLineOption const console({"c", "Console"}, QStringLiteral("Console"));
    QCommandLineOption const vlc(QStringLiteral("vlc-use-hw-dec"), QStringLiteral("Use Hardware Acceleration (VLC)"));
    parser.addOption(threads);
    parser.addOption(console);
    parser.addOption(vlc);
    // Unknown options and parse errors are ignored.
    (void)parser.parse(arguments);
    CommandLine line;
    if (parser.isSet(threads)) {
        QStringList const positional = parser.positionalArguments();
        line.connectionCount = positional.isEmpty() ? 1 : positional.first().toInt();
    }
    line.console = parser.isSet(console);
    line.vlcHardwareDecoding = parser.isSet(vlc);
    return line;
}
