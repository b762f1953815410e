#pragma once

#include <functional>

class QObject;

// SIGTERM and SIGINT (a session's end, Ctrl+C) end the program as closing its
// window does: `close` runs on the Qt loop, once, for the first of them; later
// ones are left to that close.
void onStopSignals(QObject* owner, std::function<void()> close);
