// "hello": what the service knows of the application, the connection and the device.
#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {

nlohmann::json helloAnswer(OperationCall const& call) {
    return {{"Application", nlohmann::json::object()},
            {"ISP", geoIpNetwork(call.request)},
            {"GeoIP", geoIpLocation()},
            {"Terminal",
             {{"Manufacturer", call.body.value("hwBrand", "Generic")},
              {"Name", call.body.value("hwModel", "Linux desktop")},
              {"Code", "linux-desktop"},
              {"Hashtag", "#linux"}}},
            {"DateTime", serviceDateTime()}};
}

}  // namespace korvi::testbed
