#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "network/http/http_request.h"
#include "test_manager/speed/transfer/byte_counters.h"
#include "test_manager/speed/upload/body_streams.h"

namespace korvi::speed::upload {

// The text before the data fields: an empty "userfile" form part, then the head of
// the "submit-name" part whose content the fields are.
std::string multipartHead(std::string_view boundary);
// The text after the data fields.
std::string multipartTrailer(std::string_view boundary);

// The request line and headers of the request that owns it, as one body stream.
class RequestHeadStream final : public RequestBodyStream {
public:
    explicit RequestHeadStream(network::http::HttpRequest& request) : m_request(request) {}

    std::size_t read(char* buffer, std::size_t length) override;
    void skip(std::int64_t shift) override;
    void rewind() override;

private:
    network::http::HttpRequest& m_request;
};

// One upload part as a POST: its head, the multipart head, the data fields
// streamed from the generated data, the trailer, and a Content-Length that
// counts exactly those bytes. Lives on its connection's thread only.
class UploadRequest final : public network::http::HttpRequest {
public:
    UploadRequest(util::Url const& url, std::uint64_t partSize, std::uint64_t blockSize,
                  std::string const& multipartHead, std::string const& multipartTrailer, std::string_view uploadData,
                  transfer::ByteCounters& counters);
    UploadRequest(UploadRequest&&) = delete;
    UploadRequest& operator=(UploadRequest&&) = delete;

    // Never yields the processor: a yield per read costs more throughput than
    // it buys fairness between the upload threads (see the upload benchmark).
    size_t read(char* buffer, size_t n) override;
    void seekRelative(int64_t offset) override;
    void rewind() override;

    std::uint64_t contentLength() const { return m_contentLength; }

private:
    StreamSequence m_streams;
    std::uint64_t m_contentLength = 0;
};

}  // namespace korvi::speed::upload
