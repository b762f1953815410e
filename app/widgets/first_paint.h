#pragma once

#include <functional>

class QWidget;

// Calls `then` once, after the widget, or a widget it holds, has painted for the
// first time from now on: an opaque child covering it paints in its stead. Never
// when the widget goes first.
void whenFirstPainted(QWidget* widget, std::function<void()> then);
