#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// What a test needs before the web engine loads a page of the stand-in: the
// engine's sandbox off when running as root (it refuses to start otherwise), and
// the stand-in's CA trusted by the NSS database of the HOME the engine runs with
// ("sql:$HOME/.pki/nssdb"). Certificate errors are never ignored: an untrusted
// page fails to load.
inline void disableWebEngineSandboxForRoot() {
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Creates the NSS database under `home` when missing and adds `caFile` as a
// trusted CA; returns the failing step's output, or an empty text.
inline QString trustCaInNssDatabase(QString const& home, QString const& caFile) {
    QString const dir = QDir(home).filePath(QStringLiteral(".pki/nssdb"));
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create ") + dir;
    QString const database = QStringLiteral("sql:") + dir;
    auto const run = [](QStringList const& arguments) -> QString {
        QProcess certutil;
        certutil.setProcessChannelMode(QProcess::MergedChannels);
        certutil.start(QStringLiteral("certutil"), arguments);
        if (!certutil.waitForFinished(60000) || certutil.exitStatus() != QProcess::NormalExit ||
            certutil.exitCode() != 0)
            return QStringLiteral("certutil ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                QString::fromLocal8Bit(certutil.readAll()) + certutil.errorString();
        return {};
    };
    if (!QDir(dir).exists(QStringLiteral("cert9.db"))) {
        if (QString failed =
                run({QStringLiteral("-N"), QStringLiteral("-d"), database, QStringLiteral("--empty-password")});
            !failed.isEmpty())
            return failed;
    }
    return run({QStringLiteral("-A"), QStringLiteral("-d"), database, QStringLiteral("-n"),
                QStringLiteral("korvi-testbed"), QStringLiteral("-t"), QStringLiteral("C,,"), QStringLiteral("-i"),
                caFile});
}
