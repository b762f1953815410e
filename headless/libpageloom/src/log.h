// The library's own log: lines go to standard error unless a sink is installed.
#pragma once

#include <functional>
#include <string_view>

namespace pageloom::detail {

enum class Severity { Info, Error };

void log(Severity severity, std::string_view text);

using LogSink = std::function<void(Severity, std::string_view)>;
// Replaces where lines go (an empty sink restores standard error); tests capture lines with it.
void setLogSink(LogSink sink);

}  // namespace pageloom::detail
