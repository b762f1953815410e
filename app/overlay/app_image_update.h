#pragma once

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

// Updates a program file from the description its ".upd_info" section points
// at, on the thread that owns it. Each action ends in exactly one of finished,
// error or canceled:
// 1 reads the description's address from the file;
// 2 fetches the description (file name, version, size, SHA-256) and says whether
//   it differs from the file;
// 3 downloads the whole new file beside the target as "Korvi-<version>.part",
//   checks its size and hash, and gives its path. The new file is not executable.
class QAppImageUpdate : public QObject {
    Q_OBJECT

public:
    enum Action : short { GetEmbeddedInfo = 1, CheckForUpdate = 2, Update = 3 };
    enum Error : short {
        NoAppImagePath = 1,
        AppImageNotReadable,
        NotAnElfFile,
        NoUpdateInformation,
        InvalidUpdateInformation,
        NetworkFailure,
        InvalidDescription,
        NoDescription,
        CannotWriteNewFile,
        SizeMismatch,
        ChecksumMismatch,
        OfferedChecksumRefused,
        Busy,
    };

    explicit QAppImageUpdate(QObject* parent = nullptr);
    ~QAppImageUpdate() override;

    void setAppImage(QString const& path);
    // An action asked for while another runs ends in error Busy.
    void start(short action);
    // Ends the running action (canceled); a partial download is removed.
    void cancel();
    // Forgets the target, the update information and the description.
    void clear();
    bool isRunning() const { return m_action != 0; }

    static QString errorCodeToDescriptionString(short code);

signals:
    void progress(int percentage, qint64 received, qint64 total, double speed, QString const& unit, short action);
    void canceled(short action);
    void error(short code, short action);
    void finished(QJsonObject const& info, short action);

private:
    void readEmbeddedInformation();
    void fetchDescription();
    void descriptionArrived();
    void downloadNewFile();
    void newBytesArrived();
    void newFileArrived();
    void downloadProgress(qint64 received, qint64 total);
    void fail(short code);
    void finish(QJsonObject const& info);
    void dropReply();
    void removePartFile();

    struct Description {
        QString fileName;
        QString version;
        qint64 size = 0;
        QByteArray sha256;
        QUrl url;
    };

    QNetworkAccessManager m_network;
    QString m_target;
    QString m_updateInformation;
    std::optional<Description> m_description;
    short m_action = 0;
    // Counts started actions, so that work queued for a cancelled one is dropped.
    quint64 m_run = 0;
    QPointer<QNetworkReply> m_reply;
    QFile m_part;
    QCryptographicHash m_partHash{QCryptographicHash::Sha256};
    qint64 m_partBytes = 0;
    QElapsedTimer m_downloadClock;
};
