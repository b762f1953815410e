#include "base/text_lookup.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtDebug>

namespace {

constexpr char kContext[] = "MainWindow";

QString catalogue(QString const& dir, QString const& code) {
    return dir + QStringLiteral("/KorviGui_%1.qm").arg(code);
}

}  // namespace

TranslationCatalogues::TranslationCatalogues(QObject* mainWindow, QString translationsDir)
    : QObject(mainWindow),
      m_translationsDir(translationsDir.isEmpty()
                            ? QCoreApplication::applicationDirPath() + QStringLiteral("/translations")
                            : std::move(translationsDir)) {}

bool TranslationCatalogues::loadFallbackTranslator() {
    return m_fallback.load(catalogue(m_translationsDir, QStringLiteral("en")));
}

void TranslationCatalogues::loadLanguage(QString const& languageCode) {
    QCoreApplication::removeTranslator(&m_language);
    QString const path = catalogue(m_translationsDir, languageCode);
    if (m_language.load(path))
        QCoreApplication::installTranslator(&m_language);
    else
        qDebug() << path << "not found";
    emit languageLoaded();
}

QString TranslationCatalogues::lookup(char const* key) {
    QString text = QCoreApplication::translate(kContext, key);
    if (text == QLatin1String(key) && !m_fallback.isEmpty()) {
        // The fallback goes in once, behind the language, which is installed again
        // so that it is searched first.
        if (!m_fallbackInstalled) {
            QCoreApplication::installTranslator(&m_fallback);
            m_fallbackInstalled = true;
            if (!m_language.isEmpty()) {
                QCoreApplication::removeTranslator(&m_language);
                QCoreApplication::installTranslator(&m_language);
            }
        }
        text = QCoreApplication::translate(kContext, key);
    }
    return text;
}

QString translateText(QObject* mainWindow, char const* key, bool htmlBreaks) {
    auto* catalogues =
        mainWindow ? mainWindow->findChild<TranslationCatalogues*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    QString text = catalogues ? catalogues->lookup(key) : QString::fromUtf8(key);
    static QRegularExpression const marks(QStringLiteral("\\$."));
    text.remove(marks);
    if (htmlBreaks)
        text.replace('\n', QStringLiteral("<br/>"));
    return text;
}
