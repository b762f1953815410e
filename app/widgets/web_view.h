#pragma once

class QObject;
class QUrl;
class QWidget;

// The page view of the web engine, which runs in a host process of its own for
// each view: started with the view's first load, ended with the view, so that
// the program keeps nothing of the engine once no page shows a web page.

// A new view.
QWidget* newWebView(QWidget* parent);
void loadInWebView(QWidget* view, QUrl const& url);
void stopWebView(QWidget* view);
// Calls the receiver's slot loadFinished(bool) whenever the view ends a load.
void connectWebViewLoaded(QWidget* view, QObject* receiver);
