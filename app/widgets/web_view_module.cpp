// The web engine's view, built as a module of its own that the program loads
// when a page first shows a web page, so that the web engine's libraries are
// not loaded with the program.
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget* korvi_new_web_view(QWidget* parent) {
    return new QWebEngineView(parent);
}
