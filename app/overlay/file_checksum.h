#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <expected>

enum class ChecksumRefusal { UnknownKind, NoChecksum, NotReadable, Mismatch };

// The file's hash, read in pieces; an error when it cannot be read.
std::expected<QByteArray, ChecksumRefusal> fileHash(QString const& path, QCryptographicHash::Algorithm algorithm);

// Checks the file against a hexadecimal checksum of the kind named ("sha256" or
// "sha512", in any case). Any other kind or an empty checksum is refused.
std::expected<void, ChecksumRefusal> verifyFileChecksum(QString const& path, QString const& checksum,
                                                        QString const& kind);
