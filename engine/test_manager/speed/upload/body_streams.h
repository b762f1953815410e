#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "test_manager/speed/transfer/byte_counters.h"

namespace korvi::speed::upload {

// How the HTTP client pulls a request body, a piece at a time.
class RequestBodyStream {
public:
    RequestBodyStream() = default;
    RequestBodyStream(RequestBodyStream const&) = delete;
    RequestBodyStream& operator=(RequestBodyStream const&) = delete;
    virtual ~RequestBodyStream() = default;

    // Up to `length` bytes; 0 once the stream has nothing more.
    virtual std::size_t read(char* buffer, std::size_t length) = 0;
    // A negative shift takes back bytes read but not yet written, so the next read delivers them again.
    virtual void skip(std::int64_t shift) = 0;
    // Back to the first byte, for a request that goes again on a new connection.
    virtual void rewind() = 0;
};

// An ordered list of streams read as one: each read serves bytes of one stream
// only, so bytes taken back always belong to the current one.
class StreamSequence {
public:
    void append(std::unique_ptr<RequestBodyStream> stream) { m_streams.push_back(std::move(stream)); }

    std::size_t read(char* buffer, std::size_t length);
    void skip(std::int64_t shift);
    void rewind();

private:
    std::vector<std::unique_ptr<RequestBodyStream>> m_streams;
    std::size_t m_current = 0;
};

// A copy of one short text: a multipart head or trailer, a field name, a separator.
class StringBodyStream final : public RequestBodyStream {
public:
    explicit StringBodyStream(std::string text) : m_text(std::move(text)) {}

    std::size_t read(char* buffer, std::size_t length) override;
    void skip(std::int64_t shift) override;
    void rewind() override { m_position = 0; }

private:
    std::string m_text;
    std::size_t m_position = 0;
};

// `remaining` bytes of the generated data from its first character on,
// starting over at its end. Bytes taken back are delivered again as the same
// characters, so every run stays a prefix of the data repeated. Empty data
// delivers nothing.
class RingBufferStream final : public RequestBodyStream {
public:
    RingBufferStream(std::string_view uploadData, std::uint64_t remaining);

    std::size_t read(char* buffer, std::size_t length) override;
    void skip(std::int64_t shift) override;
    void rewind() override;

private:
    std::string_view m_uploadData;
    std::uint64_t m_length;
    std::uint64_t m_position = 0;
    std::uint64_t m_remaining;
    std::uint64_t m_total;
};

// The data fields of one part, counted into the connection's body bytes as the
// client pulls them; bytes taken back are uncounted.
class CountingBodySequence final : public RequestBodyStream {
public:
    CountingBodySequence(StreamSequence fields, transfer::ByteCounters& counters)
        : m_fields(std::move(fields)), m_counters(counters) {}

    std::size_t read(char* buffer, std::size_t length) override;
    void skip(std::int64_t shift) override;
    void rewind() override { m_fields.rewind(); }

private:
    StreamSequence m_fields;
    transfer::ByteCounters& m_counters;
};

// The data fields of a part of `partSize` bytes: "db0000=", "db0001=", ... each
// followed by its data and "&", `blockSize` bytes a field, the last one
// shorter. A last field too short for its name and "&" carries only the first
// bytes of them; with empty data a field is its name and "&" alone.
struct DataFields {
    StreamSequence streams;
    // What the fields deliver in all: `partSize` unless the data is empty.
    std::uint64_t length = 0;
};
DataFields buildDataFields(std::uint64_t partSize, std::uint64_t blockSize, std::string_view uploadData);

}  // namespace korvi::speed::upload
