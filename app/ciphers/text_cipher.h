#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <random>

// The program's keyed scrambler for short texts it keeps on disk: version byte,
// flags, salt, optional compression and a checksum make every cipher text
// self-describing, so damaged or foreign input is refused. One instance serves
// one thread at a time.
class TextCipher {
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityProtectionMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error { ErrorNoError = 0, ErrorNoKeySet = 1, ErrorUnknownVersion = 2, ErrorIntegrityFailed = 3 };

    // Salts are drawn from the system's secure source.
    TextCipher();
    explicit TextCipher(std::uint64_t key);
    // Tests pin the salt sequence through an explicit seed.
    TextCipher(std::uint64_t key, std::uint32_t saltSeed);

    void setKey(std::uint64_t key);
    void setCompressionMode(CompressionMode mode) { m_compressionPolicy = mode; }
    void setIntegrityProtectionMode(IntegrityProtectionMode mode) { m_integrityPolicy = mode; }

    QByteArray encryptToByteArray(QByteArray const& plain);
    QByteArray encryptToByteArray(QString const& plain);
    QString encryptToString(QString const& plain);
    QString encryptToString(QByteArray const& plain);
    QByteArray decryptToByteArray(QByteArray const& cipher);
    QByteArray decryptToByteArray(QString const& cipher);
    QString decryptToString(QString const& cipher);
    QString decryptToString(QByteArray const& cipher);

    int lastError() const { return m_lastError; }

private:
    std::uint64_t m_key = 0;
    QByteArray m_keyBytes;
    int m_compressionPolicy = CompressionAuto;
    int m_integrityPolicy = ProtectionChecksum;
    int m_lastError = ErrorNoError;
    // Set only when a test pins the salts; otherwise each salt comes from the system's source.
    std::optional<std::mt19937> m_pinnedSalts;
};
