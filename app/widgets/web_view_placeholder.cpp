#include "widgets/web_view_placeholder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLayout>
#include <QPalette>
#include <QProcess>
#include <QResizeEvent>
#include <QTimer>
#include <utility>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A host told to end has this long to go before it is killed.
constexpr int kHostEndMs = 3000;

// Lets a host go without waiting for it: its input closes, which ends it, and it
// is killed if it has not ended a while later. It is reaped when it ends, by
// the application, which outlives every view.
void letGo(QProcess* host) {
    QObject::disconnect(host, nullptr, nullptr, nullptr);
    host->setParent(QCoreApplication::instance());
    if (host->state() == QProcess::NotRunning) {
        host->deleteLater();
        return;
    }
    QObject::connect(host, &QProcess::finished, host, &QObject::deleteLater);
    QTimer::singleShot(kHostEndMs, host, [host] { host->kill(); });
    host->closeWriteChannel();
}

}  // namespace

WebViewPlaceholder::WebViewPlaceholder(QString hostProgram, QWidget* parent)
    : QWidget(parent), m_hostProgram(std::move(hostProgram)) {
    // The host's window goes inside this one, so it moves, shows and hides with it.
    setAttribute(Qt::WA_NativeWindow);
    // Blank paper, as an empty page shows, until the host's window covers it.
    QPalette paper = palette();
    paper.setColor(QPalette::Window, Qt::white);
    setPalette(paper);
    setAutoFillBackground(true);
}

WebViewPlaceholder::~WebViewPlaceholder() {
    if (m_host)
        letGo(std::exchange(m_host, nullptr));
}

void WebViewPlaceholder::load(QUrl const& url) {
    m_url = url;
    m_loading = true;
    if (m_host)
        send(web_host::Load{url});
    else
        startHost();
}

void WebViewPlaceholder::stop() {
    if (m_host)
        send(web_host::Stop{});
}

qint64 WebViewPlaceholder::hostProcessId() const {
    return m_host ? m_host->processId() : 0;
}

bool WebViewPlaceholder::event(QEvent* event) {
    // A new native window (the placeholder moved to another window) is one the
    // host does not know: a new host shows the page in it.
    if (event->type() == QEvent::WinIdChange && m_host) {
        letGo(std::exchange(m_host, nullptr));
        // Without a window the page shows again with the next load.
        if (internalWinId())
            startHost();
    }
    return QWidget::event(event);
}

void WebViewPlaceholder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_host)
        send(web_host::Resize{event->size()});
}

void WebViewPlaceholder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A host started while the placeholder was hidden was told a size its
    // layout had not given it yet; its window, made for the host before the
    // first show, can leave the layout unapplied: it is applied here.
    if (QWidget const* parent = parentWidget(); parent && parent->layout()) {
        parent->layout()->invalidate();
        parent->layout()->activate();
    }
    if (m_host)
        send(web_host::Resize{size()});
}

void WebViewPlaceholder::startHost() {
    // Made first: making it tells a new window id, which must not find a host yet.
    WId const window = winId();
    m_lines = {};
    m_host = new QProcess(this);
    m_host->setProgram(m_hostProgram);
    m_host->setArguments({QString::number(window)});
    m_host->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The host cannot outlive the program, even killed: the kernel ends it with its parent.
    pid_t const program = ::getpid();
    m_host->setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != program)
            ::_exit(1);
    });
    connect(m_host, &QProcess::readyReadStandardOutput, this, &WebViewPlaceholder::readHost);
    connect(m_host, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            hostGone(QStringLiteral("could not start: ") + m_host->errorString());
    });
    connect(m_host, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        hostGone(status == QProcess::CrashExit ? QStringLiteral("was killed")
                                               : QStringLiteral("ended with status %1").arg(code));
    });
    m_host->start();
    // A host that cannot start is gone already.
    if (!m_host)
        return;
    // Written once it runs; the page's URL goes first, before the engine is up.
    if (m_url.isValid())
        send(web_host::Load{m_url});
    send(web_host::Resize{size()});
}

void WebViewPlaceholder::send(web_host::Command const& command) {
    m_host->write(web_host::commandLine(command));
}

void WebViewPlaceholder::readHost() {
    for (auto const& line : m_lines.take(m_host->readAllStandardOutput())) {
        auto const event = line ? web_host::parseEvent(*line) : std::unexpected(line.error());
        if (!event) {
            qWarning().noquote() << "The web host's line was refused:" << event.error();
            continue;
        }
        m_loading = false;
        m_loadedUrl = event->url;
        emit loadFinished(event->ok);
    }
}

void WebViewPlaceholder::hostGone(QString const& why) {
    qWarning().noquote() << "The web host" << m_hostProgram << why;
    letGo(std::exchange(m_host, nullptr));
    if (std::exchange(m_loading, false))
        emit loadFinished(false);
}
