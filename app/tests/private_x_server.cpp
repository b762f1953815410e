#include "private_x_server.h"

#include "end_with_the_test.h"

namespace {

constexpr int kStartWaitMs = 20000;

}  // namespace

PrivateXServer::~PrivateXServer() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(kStartWaitMs))
        m_server.kill();
    m_server.waitForFinished(kStartWaitMs);
}

bool PrivateXServer::start(QSize const& size) {
    // The server writes the display number it took on its standard output.
    // Its messages would fill a pipe nobody reads while it runs.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.setChildProcessModifier(endWithTheTest);
    QString const screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(kStartWaitMs)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(kStartWaitMs))
        number += m_server.readAllStandardOutput();
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb named no display");
        return false;
    }
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}
