#pragma once

#include <filesystem>
#include <string>

namespace korvi::detection {

// Signs that the machine is a virtual one, as the processor and the system tell them.
struct VmEvidence {
    bool cpuidHypervisorBit = false;
    std::string cpuidHypervisorVendor;  // the 12 characters of the hypervisor leaf
    bool hypervisorCpuFlag = false;     // "hypervisor" among the cpuinfo flags
    std::string dmiVendor;
    std::string dmiProduct;
    std::string sysHypervisorType;  // /sys/hypervisor/type
};

// A total of points at or above this makes the machine virtual.
inline constexpr int kVirtualMachineThreshold = 150;

// Each sign adds its weight; a known hypervisor's name weighs more than a bare flag.
int vmPoints(VmEvidence const& evidence);
// The evidence of this machine; files are read below `root`.
VmEvidence gatherVmEvidence(std::filesystem::path const& root);

}  // namespace korvi::detection
