#pragma once

#include <QSqlDatabase>
#include <QString>

// The user's own settings: settings.db in the data folder, one table `user` of
// key and value texts, its default rows completed at every open.
class UserTable {
public:
    // Opens dataPath + "settings.db"; a file that cannot be opened leaves a closed
    // connection, on which reads give empty texts and writes do nothing.
    explicit UserTable(QString const& dataPath);
    ~UserTable();
    UserTable(UserTable const&) = delete;
    UserTable& operator=(UserTable const&) = delete;

    QSqlDatabase database() const;

private:
    QString m_connectionName;
};

// The connection a UserTable opened on `dataPath`; a closed one while there is none.
QSqlDatabase userTableOf(QString const& dataPath);
// The value of `key`, empty when there is none; "Credential" comes back deciphered.
QString readUserValue(QSqlDatabase const& db, QString const& key);
// Sets the value of the existing row of `key`; no row is added.
void writeUserValue(QSqlDatabase const& db, QString const& key, QString const& value);
