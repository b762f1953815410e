#pragma once

#include <QByteArray>
#include <cstdint>

class TextCipher;

// The program's own secrets, given to the build (generated once per build tree
// unless given) and overridable at run time; never written to a log.

// KORVI_TOKEN_FILE_KEY (16 hex digits), else the build's.
std::uint64_t tokenFileKey();
// KORVI_STORED_TEXT_KEY (16 hex digits), else the build's.
std::uint64_t storedTextKey();
// KORVI_SERVICE_KEY_TEXT, else the build's service key text.
QByteArray serviceKeyText();

// The cipher of the account token file, made on first use and kept for the whole
// run; GUI thread only.
TextCipher& tokenCipher();
