// Pools as the engine gives them, and the window with its start-up overlay closed.
#pragma once

#include <QList>
#include <QTemporaryDir>
#include <memory>

#include <nlohmann/json.hpp>

#include "model/core/info_pool.h"
#include "tests/test_window.h"
#include "window/main_window.h"

// Pool n: "Pool n" of type os, ps, cs, ios, ips in turn, IPv6 when n is even.
inline korvi::InfoPool testPool(std::uint32_t n, double latitude = 48.0, double longitude = 2.0) {
    static char const* const types[] = {"os", "ps", "cs", "ios", "ips"};
    static char const* const countries[] = {"FR", "DE", "BE", "CH", "IT"};
    korvi::InfoPool value;
    auto record = nlohmann::json::parse(value.toJson());
    record["poolId"] = n;
    record["name"] = "Pool " + std::to_string(n);
    record["type"] = types[n % 5];
    record["ipV6"] = n % 2 == 0;
    record["locationCountry"] = countries[n % 5];
    record["locationCity"] = "City " + std::to_string(n);
    record["locationLatitude"] = latitude;
    record["locationLongitude"] = longitude;
    value.fromJson(record.dump());
    return value;
}

inline QList<korvi::InfoPool> testPools(int count) {
    QList<korvi::InfoPool> pools;
    for (int n = 1; n <= count; ++n)
        pools.append(testPool(std::uint32_t(n), -60.0 + (n * 7) % 120, -170.0 + (n * 37) % 340));
    return pools;
}

// A shown window whose start-up overlay no longer covers it.
inline std::unique_ptr<MainWindow> makeOpenWindow(QTemporaryDir const& home) {
    auto window = makeTestWindow(home);
    window->display(OverlayKind::Close, QString(), OverlayClose::Stay);
    return window;
}
