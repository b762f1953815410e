#include "widgets/web_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMetaMethod>
#include <QUrl>
#include <QWidget>

#include "korvi_build/web_view_module.h"

namespace {

using NewView = QWidget* (*)(QWidget*);

// The module's factory, loaded once: beside the program, else where the build made it.
NewView factory() {
    static NewView const loaded = [] {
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
    NewView const made = factory();
    return made ? made(parent) : nullptr;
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
