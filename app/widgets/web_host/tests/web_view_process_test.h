#pragma once

#include <QObject>
#include <QTcpServer>
#include <QWidget>
#include <memory>

// The child program of hostEndsWithAProgramKilledOutright: a view loading the
// URL, telling its host's process id on its output, then waiting to be killed.
int runViewChild(QString const& url);

// The program's web views, each shown by a web host process of its own: its
// life, its failures and what it tells.
class WebViewProcessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostKilledDuringALoadFailsItAndTheNextLoadWorks();
    void hostAndItsEngineProcessesEndWithTheView();
    void missingHostFailsTheLoad();
    void hostLinesThatDoNotParseAreIgnored();
    void hostDeafToItsInputIsKilledOnceItsViewGoes();
    void hostEndsWithAProgramKilledOutright();

private:
    QUrl pageUrl(char const* path) const;

    // A loopback web server: "/page" answers a small page, "/hang" never answers.
    QTcpServer m_server;
    QStringList m_requested;
    std::unique_ptr<QWidget> m_window;
};
