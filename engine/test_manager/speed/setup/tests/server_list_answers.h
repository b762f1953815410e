#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

// The documents the stand-in's web service answers a server list request with,
// shared by the speed tests against it.
namespace korvi::speed::run_fixture {

using Json = nlohmann::json;

// A pool record of the server list answer.
inline Json poolJson(std::uint32_t id, std::string name = "Pool") {
    return {{"Id", id},
            {"Name", std::move(name)},
            {"Hoster", "H"},
            {"Operator", "O"},
            {"IPv6", false},
            {"LocationCountryIso3166", "FR"},
            {"LocationCity", "C"},
            {"LocationAAL1", ""},
            {"LocationAAL2", ""},
            {"LocationAAL3", ""},
            {"LocationLat", 1.0},
            {"LocationLng", 2.0},
            {"GlobalBandwidth", 3},
            {"Type", "os"},
            {"SponsorURL", ""},
            {"LogoURI", ""}};
}

// One server of the answer; the URLs a test does not use keep placeholders
// that parse, since a test cannot run on a server URL that does not.
struct ServerJson {
    std::uint32_t id = 1;
    std::string downloadUrl;
    std::string uploadUrl = "http://h/u";
    std::string latencyUrl = "http://h/l";
    int ipVersion = 4;
};

inline Json serverJson(ServerJson const& server) {
    return {{"Id", server.id},
            {"Name", "server-" + std::to_string(server.id)},
            {"Hostname", "h"},
            {"IP", "127.0.0.1"},
            {"IPVersion", server.ipVersion},
            {"TLSPort", 443},
            {"DownloadURL", server.downloadUrl},
            {"UploadURL", server.uploadUrl},
            {"FlashDownloadURL1", ""},
            {"FlashDownloadURL2", ""},
            {"FlashUploadURL1", ""},
            {"FlashUploadURL2", ""},
            {"TCPPort", 80},
            {"TCPProtocol", "tcp"},
            {"LatencyURL", server.latencyUrl},
            {"UpLink", 1},
            {"DownLink", 2}};
}

// The answer that found a pool, from an IPv4 client.
inline Json poolFoundAnswer(Json pool, Json servers, Json speedConfig) {
    return {{"Status", "POOL_FOUND_OK"},
            {"DateTime", "2026-01-01 00:00:00"},
            {"IP", "127.0.0.1"},
            {"IPVersion", 4},
            {"Pool", std::move(pool)},
            {"ServerList", std::move(servers)},
            {"SpeedConfig", std::move(speedConfig)}};
}

// A short run: four download threads and one upload thread for a second each.
inline Json shortSpeedConfig(int latencySamples) {
    return {{"Download", {{"Threads", 4}, {"MaxReceiveBuffer", 1}, {"Duration", 1000}}},
            {"Upload",
             {{"Threads", 1},
              {"ThreadsMax", 1},
              {"MaxSendBuffer", 1},
              {"Duration", 1000},
              {"CacheDuration", 700},
              {"MaxBlockSize", 100},
              {"RandomBufferSize", 200}}},
            {"Latency",
             {{"Samples", latencySamples},
              {"Interval", 20},
              {"Timeout", 900},
              {"TASThreshold", 0.5},
              {"Protocol", "tcp-oc"}}},
            {"ConnectionTimeout", 15000},
            {"IOTimeout", 15000}};
}

}  // namespace korvi::speed::run_fixture
