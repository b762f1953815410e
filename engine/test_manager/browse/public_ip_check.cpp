#include "test_manager/browse/public_ip_check.h"

#include "network/http/ip_address.h"
#include "step_manager/log.h"

namespace korvi::test_manager::browse {

bool publicIpChanged(std::string const& serviceIp, model::NetworkModel const& network,
                     std::function<void()> const& onChanged) {
    auto const parsed = network::http::IpAddress::parse(serviceIp.c_str());
    if (!parsed) {
        step_manager::stepLogger().error("failed to parse IP {}", serviceIp);
        return true;
    }
    // The availability flag is not asked: any address known for the family counts.
    auto const& current = parsed->isV6 ? network.ipV6 : network.ipV4;
    std::string const canonical = parsed->toString();
    // Compared as text, so a current address kept in another spelling counts as a change.
    if (current && current->address == canonical)
        return false;
    step_manager::stepLogger().info("IP changed, current: {}, ws: {}", current ? current->address : "none", canonical);
    if (onChanged)
        onChanged();
    return true;
}

}  // namespace korvi::test_manager::browse
