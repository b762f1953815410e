#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class ApplicationController;
class TranslationCatalogues;
class UserTable;

// What the pages read of the user's choices: the display unit (name and factor),
// the preferred test and the interface language.
class ApplicationSetting : public QObject {
    Q_OBJECT

public:
    // `catalogues` are the main window's; their language changes rebuild the unit names.
    ApplicationSetting(QObject* parent, ApplicationController* controller, TranslationCatalogues* catalogues);

    void setStart(QString const& start);
    QString start() const { return m_startTest; }
    void setUnit(QString const& name);
    double unitFactor() const;
    QString unitName() const;

    // The installed catalogues "KorviGui_*.qm" of `translationsDir` (the program's
    // "translations" folder when empty).
    void scanTranslations(QString const& translationsDir = {});
    // Chooses the language (stored "Lang", else the system's, else "en") and loads it.
    void initLanguage(UserTable const& store, QString const& localeName = systemLocaleName());
    static QString systemLocaleName();

    QHash<QString, QString> const& languages() const { return m_languages; }
    QStringList const& installedLanguages() const { return m_installedLanguages; }
    QStringList const& translationFiles() const { return m_translationFiles; }
    QString currentLanguage() const { return m_currentLanguage; }

public slots:
    void translate();

private:
    QStringList m_installedLanguages;
    QHash<QString, QString> m_languages;
    QString m_currentLanguage = QStringLiteral("en");
    std::uint8_t m_unitIndex = 2;
    QStringList m_unitNames;
    QVector<double> m_unitFactors;
    QStringList m_translationFiles;
    QString m_startTest = QStringLiteral("Full");
    ApplicationController* m_controller;
    TranslationCatalogues* m_catalogues;
};

// The stored display unit and start test into `settings`.
void loadDisplaySettings(UserTable const& store, ApplicationSetting& settings);
