#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <string>

// The program's crash reports, kept on this machine: on a fatal signal or an
// abort one report is written into the database folder with a stack trace, the
// release, the user, the "device" context and the attachments. Nothing is sent.
namespace crash_report {

struct Options {
    QString databasePath;
    QString release;
    // Kept with the reports; there is no built-in address.
    QString dsn;
    // The attachments each report gets, asked for at the time of the crash.
    std::function<std::map<std::string, std::string>()> attachments;
};

// Makes the database folder private (another user's, or a link, falls back to
// `fallbackPath`) and installs the fatal-signal handlers. False when no folder is usable.
bool init(Options const& options, QString const& fallbackPath);
void setUser(QString const& id, QString const& name, QString const& email);
// Key -> value pairs of the "device" context.
void setDeviceContext(std::map<std::string, std::string> const& values);
// The folder reports go to once init ran.
QString databasePath();
// Removes the handlers; reports already written stay.
void close();
// Writes the report of a crash with `reason` now (the handlers call it); the file's path.
std::string writeReport(char const* reason);

}  // namespace crash_report
