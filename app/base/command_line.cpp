#include "base/command_line.h"

#include <QCommandLineParser>
#include <vector>

namespace {

struct Options {
    QCommandLineOption threads{{"t", "threads"},
                               QStringLiteral("Use [count] transfer connections (1 when none is given).")};
    QCommandLineOption console{{"c", "Console"}, QStringLiteral("Accepted; no effect.")};
    QCommandLineOption vlc{QStringLiteral("vlc-use-hw-dec"), QStringLiteral("Use Hardware Acceleration (VLC)")};
    QCommandLineOption help{{"h", "help"}, QStringLiteral("Print these options and end.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Print the program's version and end.")};
};

void addOptions(QCommandLineParser& parser, Options const& options) {
    // The help is looked for before Qt takes its own options out of the line: a
    // word after one dash is one option ("-stylesheet" is not -s -t -y ... -h),
    // unknown and so ignored.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (QCommandLineOption const* option :
         {&options.threads, &options.console, &options.vlc, &options.help, &options.version})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("count"), QStringLiteral("The connection count of -t."),
                                 QStringLiteral("[count]"));
}

}  // namespace

CommandLine parseCommandLine(QStringList const& arguments) {
    QCommandLineParser parser;
    Options const options;
    addOptions(parser, options);
    // Unknown options and parse errors are ignored.
    (void)parser.parse(arguments);
    CommandLine line;
    if (parser.isSet(options.threads)) {
        QStringList const positional = parser.positionalArguments();
        line.connectionCount = positional.isEmpty() ? 1 : positional.first().toInt();
    }
    line.console = parser.isSet(options.console);
    line.vlcHardwareDecoding = parser.isSet(options.vlc);
    line.help = parser.isSet(options.help);
    line.version = parser.isSet(options.version);
    return line;
}

QString commandLineHelp() {
    QCommandLineParser parser;
    Options const options;
    addOptions(parser, options);
    parser.setApplicationDescription(QStringLiteral("Measures the quality of an internet connection."));
    // The parser names the program only once an application object exists, which
    // the help does not wait for.
    QString const optionList = parser.helpText().section(QLatin1Char('\n'), 1);
    return QStringLiteral("Usage: korvi [options] [count]\n") + optionList +
        QStringLiteral(
               "\nEnvironment (see korvi(1)): KORVI_WEB_SERVICE_HOST, KORVI_WEB_SERVICE_IPV4_HOST,\n"
               "KORVI_WEB_SERVICE_IPV6_HOST, KORVI_INFRA_CHECK_HOST, KORVI_APP_WEB_HOST,\n"
               "KORVI_SERVICE_KEY_TEXT, SSL_CERT_FILE, SPDLOG_LEVEL, QT_LOGGING_RULES.\n");
}
