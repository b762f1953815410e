#pragma once

#include <functional>

class QWidget;

// Calls `then` once, after the widget has painted for the first time from now
// on; never when the widget goes first.
void whenFirstPainted(QWidget* widget, std::function<void()> then);
