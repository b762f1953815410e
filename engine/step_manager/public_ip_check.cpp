#include "step_manager/public_ip_check.h"

#include <string>

#include "network/http/ip_address.h"
#include "step_manager/log.h"

namespace korvi::step_manager {

bool checkPublicIpChange(model::NetworkModel const& network, std::string_view ipText,
                         std::function<void()> const& onPublicIpChanged) {
    std::string const text(ipText);
    auto const parsed = network::http::IpAddress::parse(text.c_str());
    if (!parsed) {
        stepLogger().error("failed to parse IP {}", ipText);
        return true;
    }
    // The availability flag is not asked: any address known for the family counts.
    auto const& current = parsed->isV6 ? network.ipV6 : network.ipV4;
    std::string const canonical = parsed->toString();
    // Compared as text, so a current address kept in another spelling counts as a change.
    if (current && current->address == canonical)
        return false;
    // A record whose public side was never filled (the service refused or missed its
    // network information) knows no address that could have changed.
    if (current && current->address.empty()) {
        stepLogger().info("no public IP known yet, ws: {}", canonical);
        return false;
    }
    stepLogger().info("IP changed, current: {}, ws: {}", current ? current->address : std::string("none"), canonical);
    if (onPublicIpChanged)
        onPublicIpChanged();
    return true;
}

}  // namespace korvi::step_manager
