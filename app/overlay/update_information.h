#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

// Where a program file keeps the address of its own update description: an ELF
// section of fixed size, the address padded with NUL bytes.
inline constexpr char kUpdateInformationSection[] = ".upd_info";

enum class UpdateInformationError { NotReadable, NotElf, NoSection, NoAddress };

struct FileSection {
    qint64 offset = 0;
    qint64 size = 0;
};

// The place of the named section in the ELF file (32 or 64 bits, little-endian).
std::expected<FileSection, UpdateInformationError> findElfSection(QString const& path, QByteArray const& name);
// The section's text up to its first NUL byte; it must be an https address.
std::expected<QString, UpdateInformationError> readUpdateInformation(QString const& path);
