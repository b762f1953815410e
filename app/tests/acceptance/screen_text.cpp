#include "screen_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int kReadWaitMs = 60000;
// Screen text is small for the recognition's models: three times larger, it reads whole words.
constexpr int kScale = 3;

}  // namespace

QString textShown(QImage const& picture, QString const& language) {
    QTemporaryDir folder;
    QString const path = folder.path() + QStringLiteral("/screen.png");
    QImage const large = picture.convertToFormat(QImage::Format_Grayscale8)
                             .scaled(picture.size() * kScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!folder.isValid() || !large.save(path))
        return {};
    QProcess reader;
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    // One block of text: a notice's lines, a button's label.
    reader.start(
        QStringLiteral("tesseract"),
        {path, QStringLiteral("stdout"), QStringLiteral("-l"), language, QStringLiteral("--psm"), QStringLiteral("6")});
    if (!reader.waitForFinished(kReadWaitMs) || reader.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(reader.readAllStandardOutput()).toLower();
    text.replace(QRegularExpression(QStringLiteral("-\\s*\\n\\s*")), QString());
    return text.simplified();
}
