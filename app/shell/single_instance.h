#pragma once

#include <QString>

class QWidget;

inline constexpr char kSingleInstanceKey[] = "korvi-single-instance-app";

// True when a running instance answered and took the focus request; `key` is a
// name in TMPDIR or a channel's full path.
bool singleInstanceClient(QString const& key = kSingleInstanceKey);
// Listens for later instances; a "focus" request raises `mainWindow`. Returns the
// channel's full path.
QString singleInstanceServer(QWidget* mainWindow, QString const& key = kSingleInstanceKey);

// One program per data folder too, whatever TMPDIR each was started with: the
// data folder's lock file, held while the program runs, names the holder's channel.
class DataFolderLock {
public:
    explicit DataFolderLock(QString const& dataPath);
    ~DataFolderLock();
    DataFolderLock(DataFolderLock const&) = delete;
    DataFolderLock& operator=(DataFolderLock const&) = delete;

    // False when another program holds the folder (or the file cannot be opened).
    bool held() const { return m_held; }
    // The holder's channel, as it wrote it; empty before it wrote one.
    QString holderChannel() const;
    // Names this program's channel to later programs on the same folder.
    void announce(QString const& channel);

private:
    int m_fd = -1;
    bool m_held = false;
};
