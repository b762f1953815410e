#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "detection/controller_names.h"
#include "detection/snapshot.h"

struct udev;
struct pci_access;

namespace korvi::detection {

// The outside addresses the default-route test connects to; it sends nothing.
struct RouteResolvers {
    IpAddress ipv4;
    IpAddress ipv6;

    // From the detection settings; an unreadable setting leaves that family unroutable.
    static RouteResolvers fromSettings();
};

// One address of an interface that is up and running, in the system's order.
struct InterfaceEntry {
    std::string name;
    IpAddress address;
    std::array<std::uint8_t, 6> mac{};
    bool internal = false;
};

// The system's interface address list; empty when it cannot be read.
std::vector<InterfaceEntry> listInterfaces();

// Whether the address is the one the system picks to reach the resolver of its family.
bool testDefaultRoute(IpAddress const& address, RouteResolvers const& resolvers);

// Which families have a default route through any interface.
std::optional<IpFamily> allInterfacesFamilies(std::vector<InterfaceEntry> const& entries,
                                              RouteResolvers const& resolvers);
std::optional<IpFamily> allInterfacesFamilies(RouteResolvers const& resolvers);

// What one worker keeps between scans; made and released by the worker thread.
class ScanState {
public:
    explicit ScanState(RouteResolvers resolvers);
    ~ScanState();
    ScanState(ScanState const&) = delete;
    ScanState& operator=(ScanState const&) = delete;

    std::array<std::uint8_t, 8192> receiveBuffer{};
    udev* udevContext = nullptr;
    pci_access* pci = nullptr;
    RouteResolvers resolvers;
    ControllerNames controllers;
};

ScanResult scanInterfaces(ScanState& state);

// What keeps a scanning worker going: destroying it stops the worker.
class ScanWorkerHandle {
public:
    virtual ~ScanWorkerHandle() = default;
};

// One thread that scans about once a second and hands every result to the function,
// on that thread, until it is stopped. Stopping joins it; so does destroying it.
class ScanWorker final : public ScanWorkerHandle {
public:
    using ResultFunction = std::function<void(ScanResult)>;

    ScanWorker(RouteResolvers resolvers, ResultFunction onResult);
    ~ScanWorker() override { stop(); }
    ScanWorker(ScanWorker const&) = delete;
    ScanWorker& operator=(ScanWorker const&) = delete;

    void stop();

private:
    void run(std::stop_token const& stop);

    RouteResolvers m_resolvers;
    ResultFunction m_onResult;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;
};

}  // namespace korvi::detection
