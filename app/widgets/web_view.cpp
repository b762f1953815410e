#include "widgets/web_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMetaMethod>
#include <QOpenGLContext>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <utility>

#include "base/library_use.h"
#include "korvi_build/web_view_module.h"

// Qt's own setters of the context that every OpenGL context of the program
// shares, as the web engine declares them.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

QOpenGLContext* sharedContext = nullptr;

// The web engine draws through OpenGL contexts shared with Qt's. The shared one
// is made with the first view: made with the program (Qt::AA_ShareOpenGLContexts
// before the application), it would load the OpenGL driver, tens of MiB, for
// runs that show no web page. The attribute is set then for the views that read it.
void shareOpenGlContexts() {
    if (qt_gl_global_share_context())
        return;
    sharedContext = new QOpenGLContext;
    sharedContext->create();
    qt_gl_set_global_share_context(sharedContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Run as the application ends, after the web engine's own (added later).
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete std::exchange(sharedContext, nullptr);
    });
}

using NewView = QWidget* (*)(QWidget*);

// The module's factory, loaded once: beside the program, else where the build made it.
NewView factory() {
    static NewView const loaded = [] {
        shareOpenGlContexts();
        QStringList const places{
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("korvi_web_view")),
            QStringLiteral(KORVI_WEB_VIEW_MODULE)};
        QString failure;
        for (QString const& place : places) {
            QLibrary module(place);
            if (auto const made = reinterpret_cast<NewView>(module.resolve("korvi_new_web_view")))
                return made;
            failure = module.errorString();
        }
        qWarning().noquote() << "The web engine could not be loaded:" << failure;
        return NewView(nullptr);
    }();
    return loaded;
}

}  // namespace

QWidget* newWebView(QWidget* parent) {
    // Marked before the first view loads the web engine, and held by the view's
    // connection until it goes.
    auto use = std::make_shared<LibraryUse>();
    NewView const made = factory();
    QWidget* view = made ? made(parent) : nullptr;
    if (view)
        QObject::connect(view, &QObject::destroyed, [use] {});
    return view;
}

void loadInWebView(QWidget* view, QUrl const& url) {
    if (view)
        view->setProperty("url", url);
}

void stopWebView(QWidget* view) {
    if (view)
        QMetaObject::invokeMethod(view, "stop");
}

void connectWebViewLoaded(QWidget* view, QObject* receiver) {
    if (!view || !receiver)
        return;
    QMetaObject const* viewType = view->metaObject();
    QMetaObject const* receiverType = receiver->metaObject();
    QObject::connect(view, viewType->method(viewType->indexOfSignal("loadFinished(bool)")), receiver,
                     receiverType->method(receiverType->indexOfMethod("loadFinished(bool)")));
}
