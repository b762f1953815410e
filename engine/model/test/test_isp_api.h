#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "model/core/value_class.h"

namespace korvi {

// The outcome of one call of the provider's API.
class KORVI_EXPORT TestIspApiUrlResp {
    KORVI_VALUE_CLASS(TestIspApiUrlResp)

    std::string const& url() const;
    std::string const& method() const;
    std::uint16_t statusCode() const;
    std::string const& statusMessage() const;
    std::map<std::string, std::string> const& headers() const;
    std::string const& body() const;
    std::uint32_t time() const;
};

// The provider's API facts and the answers to its start and end calls.
class KORVI_EXPORT TestIspApi {
    KORVI_VALUE_CLASS(TestIspApi)

    std::string const& apiSpec() const;
    std::string const& ipv4() const;
    std::string const& ipv6() const;
    std::string const& authStatus() const;
    std::uint16_t authStatusCode() const;
    std::string const& authError() const;
    std::uint64_t authTime() const;
    std::optional<korvi::TestIspApiUrlResp> apiStartResp() const;
    std::optional<korvi::TestIspApiUrlResp> apiEndResp() const;
};

}  // namespace korvi
