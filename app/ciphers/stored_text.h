#pragma once

#include <QString>

// Texts kept enciphered in storage under the stored-text key.
QString encryptStoredText(QString const& text);
// Empty when the stored text cannot be deciphered.
QString decryptStoredText(QString const& text);
