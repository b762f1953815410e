#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "model/test/isp_api_models.h"

namespace korvi::model {

// What the provider answered to one call, whatever its status.
struct IspApiAnswer {
    std::uint16_t statusCode = 0;
    std::string statusMessage;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, in arrival order
    std::string body;
};

// Why a call got no answer; the record tells only a time-out from the rest.
enum class IspApiFailure { Timeout, Other };

// The record of one call of the provider's API: `method` is the request's
// method name, `elapsedMicroseconds` what the exchange took.
TestIspApiUrlRespModel buildIspApiUrlResp(std::string url, std::string method,
                                          std::expected<IspApiAnswer, IspApiFailure> outcome,
                                          std::uint64_t elapsedMicroseconds);

}  // namespace korvi::model
