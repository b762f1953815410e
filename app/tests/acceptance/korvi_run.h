#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The program started as a person starts it: the run command from the source
// tree, on a given display, with one fresh home folder kept for every start.
class KorviRun {
public:
    KorviRun();
    ~KorviRun();
    KorviRun(KorviRun const&) = delete;
    KorviRun& operator=(KorviRun const&) = delete;

    bool ready() const { return m_home.isValid() && m_temp.isValid(); }
    QString home() const { return m_home.path(); }
    // Where the program keeps its stores in that home.
    QString dataFolder() const;

    // The stand-in's control lines (faults, answers) for the next starts, given to
    // it before the program starts.
    void setStandInCommands(QStringList const& lines);
    // Starts the run command; its output goes to run-<n>.log in the home's parent.
    bool start(QString const& display);
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Waits up to `ms` for the run command to end by itself.
    bool waitForEnd(int ms);
    // Ends the run command as a terminal's interrupt would, then everything it
    // started if it lingers.
    void stop();
    QString logPath() const { return m_logPath; }
    // The stand-in the run command started has printed where it listens: the run goes on to the program.
    bool standInReady() const;
    // Sends the stand-in the run command started this signal (SIGSTOP: it stops answering
    // anything; SIGCONT: it is back); false when there is none.
    bool signalStandIn(int signal) const;
    QString logTail() const;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_temp;
    QProcess m_process;
    QString m_logPath;
    QString m_commandsPath;
    int m_starts = 0;
};
