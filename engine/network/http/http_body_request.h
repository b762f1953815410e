#pragma once

#include <istream>

#include "network/http/http_request.h"

namespace korvi::network::http {

// A request whose body follows its head; the body stream belongs to the caller.
class HttpBodyRequest : public HttpRequest {
public:
    HttpBodyRequest(HttpRequestMethod method, Url const& url, std::istream& body);

    size_t read(char* buffer, size_t n) override;
    void seekRelative(int64_t offset) override;
    void rewind() override;

private:
    int64_t bodyPosition();

    std::istream* m_body;
};

}  // namespace korvi::network::http
