// "netInfo": the public address, provider and location for the family the call came over.
#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {

nlohmann::json netInfoAnswer(OperationCall const& call) {
    return {{"DateTime", serviceDateTime()}, {"ISP", geoIpNetwork(call.request)}, {"GeoIp", geoIpLocation()}};
}

}  // namespace korvi::testbed
