// The web host: shows one web engine view inside a native window of the
// program's, loads what the program's commands on the standard input say and
// tells each ended load on the standard output. The web engine lives in this
// process so that all it keeps (its heap, its threads, its helper processes)
// goes when the program's last view does: the host ends as its input closes.
#include <QApplication>
#include <QSocketNotifier>
#include <QWebEngineView>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include <unistd.h>

#include "widgets/web_host/host_protocol.h"

namespace {

void tell(web_host::LoadEnded const& event) {
    QByteArray const line = web_host::eventLine(event);
    qsizetype written = 0;
    while (written < line.size()) {
        ssize_t const n = ::write(STDOUT_FILENO, line.constData() + written, std::size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // The program is gone: the input's end follows.
        if (n <= 0)
            return;
        written += n;
    }
}

void act(QWebEngineView& view, QUrl& asked, web_host::Command const& command) {
    if (auto const* load = std::get_if<web_host::Load>(&command)) {
        asked = load->url;
        view.load(load->url);
    } else if (std::holds_alternative<web_host::Stop>(command)) {
        view.stop();
    } else if (auto const* resize = std::get_if<web_host::Resize>(&command)) {
        view.setGeometry(QRect(QPoint(0, 0), resize->size));
    }
}

// Keeps the view's window inside the program's placeholder: shown, or made
// anew, a window of a top-level widget goes back to the top of the screen.
class InsideThePlaceholder final : public QObject {
public:
    InsideThePlaceholder(QWidget& view, QWindow* placeholder)
        : QObject(&view), m_view(view), m_placeholder(placeholder) {
        view.installEventFilter(this);
        view.winId();
        keepInside();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_view && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
            keepInside();
        return false;
    }

private:
    void keepInside() {
        QWindow* const window = m_view.windowHandle();
        if (window && window->parent() != m_placeholder) {
            window->setParent(m_placeholder);
            window->setPosition(0, 0);
        }
    }

    QWidget& m_view;
    QWindow* m_placeholder;
};

}  // namespace

int main(int argc, char** argv) {
    // Read before the application, which needs a display: a host started by
    // hand is told what it needs, once its libraries have loaded.
    char* end = nullptr;
    WId const windowId = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
    if (windowId == 0 || *end != '\0') {
        std::fprintf(stderr, "usage: korvi_web_host <window id>\n");
        return 2;
    }
    // The web engine draws through OpenGL contexts shared with Qt's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QWindow* const placeholder = QWindow::fromWinId(windowId);
    QWebEngineView view;
    InsideThePlaceholder inside(view, placeholder);
    view.setGeometry(0, 0, 1, 1);
    view.show();

    QUrl asked;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&](bool ok) {
        QUrl const shown = view.url();
        bool const fromThePage =
            shown.isValid() && (shown.scheme() == QLatin1String("https") || shown.scheme() == QLatin1String("http"));
        tell({ok, fromThePage ? shown : asked});
    });

    web_host::LineSplitter lines;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &view, [&] {
        char buffer[4096];
        ssize_t const n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return;
        // The program let the view go. Nothing of the page is kept (the
        // engine's default profile is off the record), so the host leaves at
        // once rather than tear the engine down for seconds; its helpers end as
        // their link to it breaks, as when it is killed.
        if (n <= 0)
            std::_Exit(0);
        for (auto const& line : lines.take(QByteArray(buffer, n))) {
            auto const command = line ? web_host::parseCommand(*line) : std::unexpected(line.error());
            if (command)
                act(view, asked, *command);
            else
                qWarning().noquote() << "web host: refused a command:" << command.error();
        }
    });
    return QApplication::exec();
}
