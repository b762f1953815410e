// "getBrowseConfig": the pages of the browse test and their time limits.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "web_service/test_size.h"

namespace korvi::testbed {

struct OperationCall;

// Where the answer's addresses point: the browse pages and the provider's API.
struct BrowseConfigOrigins {
    std::string pages;  // "http://127.0.0.1:<port>"
    std::string isp;    // "http://127.0.0.1:<port>"
};

// The plain answer names 2 pages of the stand-in, 5 in the full size. The call's
// "testMetadata" picks a variant; any other text gets the plain answer:
//   "browse:disabled"      Status "DISABLED"
//   "browse:changed-ip"    an "IP" that is not the caller's
//   "browse:bad-ip"        an "IP" that is no address
//   "browse:bad-url"       a URL list whose second entry does not parse
//   "browse:empty"         no URLs
//   "browse:no-min-time"   no "MinTimeBetweenUrlsStarts"
//   "browse:isp-start"     "IspApi" with a start and an end call
//   "browse:isp-end-only"  "IspApi" with an end call only
nlohmann::json browseConfigAnswer(OperationCall const& call, BrowseConfigOrigins const& origins, TestSize size);

}  // namespace korvi::testbed
