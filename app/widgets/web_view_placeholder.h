#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include "widgets/web_host/host_protocol.h"

class QProcess;

// A native window of the program in which a web host process shows its web
// engine view: the page's placeholder, speaking to one host at a time. The host
// starts with the first load and ends with the placeholder.
class WebViewPlaceholder final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebViewPlaceholder)

public:
    // `hostProgram`: the host's path.
    explicit WebViewPlaceholder(QString hostProgram, QWidget* parent);
    ~WebViewPlaceholder() override;

    void load(QUrl const& url);
    void stop();
    // The URL of the last load the host told ended, empty before.
    QUrl loadedUrl() const { return m_loadedUrl; }
    // The running host's process id, 0 while none runs.
    qint64 hostProcessId() const;

signals:
    // A load ended: the host's word, or false when the host could not start or died during it.
    void loadFinished(bool ok);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startHost();
    void send(web_host::Command const& command);
    void readHost();
    void hostGone(QString const& why);

    QString m_hostProgram;
    QProcess* m_host = nullptr;
    web_host::LineSplitter m_lines;
    // What the page asked last, loaded again by a host that replaces one.
    QUrl m_url;
    bool m_loading = false;
    QUrl m_loadedUrl;
};
