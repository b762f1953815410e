#include "base/mapped_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/mman.h>

namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool written = false;
    std::string file;
};

// Calls `each` for every mapping of a file, from the kernel's list of this process's mappings.
bool forEachFileMapping(std::function<void(Mapping const&)> const& each) {
    std::ifstream maps("/proc/self/maps");
    if (!maps)
        return false;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode;
        fields >> range >> permissions >> offset >> device >> inode;
        std::string file;
        std::getline(fields >> std::ws, file);
        // Anonymous memory, the stack and the kernel's own pages have no path.
        if (file.empty() || file.front() != '/' || inode == "0")
            continue;
        Mapping mapping;
        if (std::sscanf(range.c_str(), "%zx-%zx", &mapping.start, &mapping.end) != 2)
            continue;
        mapping.written = permissions.size() > 1 && permissions[1] == 'w';
        mapping.file = std::move(file);
        each(mapping);
    }
    return true;
}

}  // namespace

std::set<std::string> mappedFiles() {
    std::set<std::string> files;
    forEachFileMapping([&files](Mapping const& mapping) { files.insert(mapping.file); });
    return files;
}

std::expected<std::size_t, std::string> pageOutMappedFiles(std::set<std::string> const& files) {
    std::size_t advised = 0;
    std::string failure;
    bool const listed = forEachFileMapping([&](Mapping const& mapping) {
        if (mapping.written || !files.count(mapping.file) || !failure.empty())
            return;
        if (madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_PAGEOUT) != 0) {
            // A mapping gone since the list was read is no failure.
            if (errno != ENOMEM)
                failure = mapping.file + ": " + std::strerror(errno);
            return;
        }
        advised += mapping.end - mapping.start;
    });
    if (!listed)
        return std::unexpected(std::string("the process's mappings cannot be read"));
    if (!failure.empty())
        return std::unexpected(failure);
    return advised;
}
