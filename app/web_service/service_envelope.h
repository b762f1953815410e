#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Request and reply bodies of the web service travel as {"keyId":..,"data":..,"iv":..}:
// the body enciphered with AES-256-CBC under the SHA-256 of the service key text.

// Key id -> the service key text in its stored, enciphered form.
using ServiceKeyTable = QMap<int, QString>;

inline constexpr int kServiceKeyId = 40;

// A text of `length` characters drawn uniformly from [a-zA-Z0-9] by a secure source.
QString randomIvText(int length);
QString randomIv();

// Key id 40 -> the service key text of this run (KORVI_SERVICE_KEY_TEXT, else the build's).
ServiceKeyTable serviceKeyTable();

// Base64 of the AES cipher text of the plain text's UTF-8; empty for an empty text.
QString encryptPayload(ServiceKeyTable const& keyTable, QString const& plainText, QString const& ivText);
// The plain text of an enciphered body; empty for empty data or a wrong IV length.
QString decryptPayload(ServiceKeyTable const& keyTable, QString const& base64Data, QString const& ivText);

// The bytes to post for `body`: its UTF-8 for a negative key id, else the envelope.
QByteArray encodeEnvelope(ServiceKeyTable const& keyTable, int keyId, QString const& body);
// The plain text of a reply envelope; empty when it is not one.
QString decodeEnvelope(ServiceKeyTable const& keyTable, QByteArray const& replyBytes);
