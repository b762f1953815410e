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

    // Another program holds the folder. A folder where the file cannot be made is
    // not guarded: the start-up says that nothing can be saved there.
    bool busy() const { return m_busy; }
    // The holder's channel, as it wrote it; empty before it wrote one.
    QString holderChannel() const;
    // Names this program's channel to later programs on the same folder.
    void announce(QString const& channel);

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_busy = false;
};
