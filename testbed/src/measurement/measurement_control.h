// The control commands of the measurement servers.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace korvi::testbed {

class MeasurementServer;
class Testbed;

using ControlCommand = std::function<nlohmann::json(Testbed&, nlohmann::json const&)>;

// "measure_settings", "measure_upload_parts", "measure_traffic", "measure_wait_closed",
// "measure_reset" and "measure_reset_connections", by name.
std::map<std::string, ControlCommand> measurementCommands();

// The server that a command's "server" member names; throws std::runtime_error when there is none.
MeasurementServer& commandServer(Testbed& testbed, nlohmann::json const& command);

}  // namespace korvi::testbed
