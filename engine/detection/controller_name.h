#pragma once

#include <expected>
#include <string>

struct udev;
struct pci_access;

namespace korvi::detection {

// The name of the network controller behind an interface: the PCI vendor and device
// names, else the parent device's modalias; otherwise a failure text.
std::expected<std::string, std::string> findControllerName(std::string const& name, udev* context, pci_access* pci);

}  // namespace korvi::detection
