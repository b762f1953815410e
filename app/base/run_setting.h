// Settings the environment may give at run time over the build's defaults.
#pragma once

#include <QString>

// The environment variable's text, or `fallback` when it is unset or empty.
QString runSetting(char const* name, char const* fallback);
