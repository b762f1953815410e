#pragma once

#include <expected>
#include <string>

struct udev;
struct pci_access;

namespace korvi::detection {

// Why an interface got no controller name.
enum class ControllerMiss {
    // Nothing stands behind it: a bridge, a veth, a tunnel. Normal.
    NoController,
    // The lookup itself failed.
    LookupFailed,
};

struct ControllerError {
    ControllerMiss kind;
    std::string message;
};

// The name of the network controller behind an interface: the PCI vendor and device
// names, else the parent device's modalias.
std::expected<std::string, ControllerError> findControllerName(std::string const& name, udev* context, pci_access* pci);

}  // namespace korvi::detection
