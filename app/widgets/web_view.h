#pragma once

class QObject;
class QUrl;
class QWidget;

// The embedded web engine's page view. The web engine and its libraries are
// loaded with the first view a page asks for, not with the program: most runs
// show no web page at all.

// A new view; null, said on the log, when the web engine cannot be loaded.
QWidget* newWebView(QWidget* parent);
void loadInWebView(QWidget* view, QUrl const& url);
void stopWebView(QWidget* view);
// Calls the receiver's slot loadFinished(bool) whenever the view ends a load.
void connectWebViewLoaded(QWidget* view, QObject* receiver);
