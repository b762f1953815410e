#pragma once

#include <QLoggingCategory>

// The program's diagnostic lines, off unless QT_LOGGING_RULES turns "korvi.gui.debug" on.
Q_DECLARE_LOGGING_CATEGORY(guiLog)
