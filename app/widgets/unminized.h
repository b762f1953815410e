#pragma once

class QObject;
class QWidget;

// Connects the window's signal unminized(), emitted when it returns from the
// minimised state, to the receiver's slot unminized(). The main window is only
// known as a widget with that signal, so tests can hand in a small stand-in.
void connectUnminized(QWidget* window, QObject* receiver);
