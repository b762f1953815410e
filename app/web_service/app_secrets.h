#pragma once

#include <QByteArray>
#include <cstdint>

// The program's own secrets, given to the build (generated once per build tree
// unless given) and overridable at run time; never written to a log.

// KORVI_TOKEN_FILE_KEY (16 hex digits), else the build's.
std::uint64_t tokenFileKey();
// KORVI_STORED_TEXT_KEY (16 hex digits), else the build's.
std::uint64_t storedTextKey();
// KORVI_SERVICE_KEY_TEXT, else the build's service key text.
QByteArray serviceKeyText();
