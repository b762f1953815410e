#include "base/mapped_files.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool written = false;
    bool executable = false;
    // Pages of a file mapping the process has copied, by writing or relocating them: what the file no longer holds.
    std::size_t copiedKiB = 0;
    std::string file;
};

// A mapping's line in the kernel's lists, when it maps a file.
bool readFileMapping(std::string const& line, Mapping& mapping) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode;
    fields >> range >> permissions >> offset >> device >> inode;
    std::string file;
    std::getline(fields >> std::ws, file);
    // Anonymous memory, the stack and the kernel's own pages have no path.
    if (file.empty() || file.front() != '/' || inode == "0")
        return false;
    if (std::sscanf(range.c_str(), "%zx-%zx", &mapping.start, &mapping.end) != 2)
        return false;
    mapping.written = permissions.size() > 1 && permissions[1] == 'w';
    mapping.executable = permissions.size() > 2 && permissions[2] == 'x';
    mapping.file = std::move(file);
    return true;
}

// Calls `each` for every mapping of a file, from the kernel's list of this process's mappings.
bool forEachFileMapping(std::function<void(Mapping const&)> const& each) {
    std::ifstream maps("/proc/self/maps");
    if (!maps)
        return false;
    std::string line;
    while (std::getline(maps, line)) {
        Mapping mapping;
        if (readFileMapping(line, mapping))
            each(mapping);
    }
    return true;
}

// The file mappings with the pages each has copied, from the kernel's detailed list; longer to read.
std::optional<std::vector<Mapping>> fileMappingsWithCopies() {
    std::ifstream smaps("/proc/self/smaps");
    if (!smaps)
        return std::nullopt;
    std::vector<Mapping> mappings;
    bool inFile = false;
    std::string line;
    while (std::getline(smaps, line)) {
        std::string const key = line.substr(0, line.find(' '));
        if (!key.empty() && key.back() == ':') {
            if (inFile && key == "Anonymous:")
                mappings.back().copiedKiB = std::stoul(line.substr(key.size()));
            continue;
        }
        Mapping mapping;
        inFile = readFileMapping(line, mapping);
        if (inFile)
            mappings.push_back(std::move(mapping));
    }
    return mappings;
}

// Holds a loaded library, so that no other thread unloads it and maps something else in its place meanwhile.
class PinnedLibrary {
public:
    explicit PinnedLibrary(std::string const& file) : handle_(dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {}
    ~PinnedLibrary() {
        if (handle_)
            dlclose(handle_);
    }
    PinnedLibrary(PinnedLibrary const&) = delete;
    PinnedLibrary& operator=(PinnedLibrary const&) = delete;
    // Whether the library's own segments lie at `address`, not another mapping of its file.
    bool holds(std::uintptr_t address) const {
        if (!handle_)
            return false;
        Dl_info info;
        link_map* library = nullptr;
        void* const at = reinterpret_cast<void*>(address);
        return dladdr1(at, &info, reinterpret_cast<void**>(&library), RTLD_DL_LINKMAP) != 0 && library == handle_;
    }

private:
    void* handle_;
};

// Gives the advice on a mapping, adding its bytes to `advised`; a text on failure.
std::expected<void, std::string> advise(Mapping const& mapping, int advice, std::size_t& advised) {
    if (madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, advice) != 0) {
        // A mapping gone since the list was read is no failure.
        if (errno == ENOMEM)
            return {};
        return std::unexpected(mapping.file + ": " + std::strerror(errno));
    }
    advised += mapping.end - mapping.start;
    return {};
}

}  // namespace

std::set<std::string> mappedFiles() {
    std::set<std::string> files;
    forEachFileMapping([&files](Mapping const& mapping) { files.insert(mapping.file); });
    return files;
}

std::expected<std::size_t, std::string> pageOutMappedFiles(std::set<std::string> const& files) {
    auto const mappings = fileMappingsWithCopies();
    if (!mappings)
        return std::unexpected(std::string("the process's mappings cannot be read"));
    std::size_t advised = 0;
    std::optional<PinnedLibrary> pinned;
    std::string const* pinnedFile = nullptr;
    for (Mapping const& mapping : *mappings) {
        if (mapping.written || !files.count(mapping.file))
            continue;
        if (!pinnedFile || *pinnedFile != mapping.file) {
            pinned.emplace(mapping.file);
            pinnedFile = &mapping.file;
        }
        // Dropping the pages of a mapping reads them again from the file when touched, so it is done only where
        // the file holds them all, and where the mapping is sure to stay the library's: the kernel then unmaps
        // them even where another process maps them too, and they stay in the page cache for it. Elsewhere the
        // kernel only reclaims what no other process maps, and keeps what it cannot read back as it was (a
        // relocated page made read-only, unless there is swap).
        int const advice = pinned->holds(mapping.start) && mapping.copiedKiB == 0 ? MADV_DONTNEED : MADV_PAGEOUT;
        if (auto const given = advise(mapping, advice, advised); !given)
            return std::unexpected(given.error());
    }
    return advised;
}

std::expected<std::size_t, std::string> dropProgramConstants() {
    std::array<char, PATH_MAX> program{};
    ssize_t const length = readlink("/proc/self/exe", program.data(), program.size() - 1);
    if (length <= 0)
        return std::unexpected(std::string("the program's file cannot be named"));
    std::string const file(program.data(), std::size_t(length));
    auto const mappings = fileMappingsWithCopies();
    if (!mappings)
        return std::unexpected(std::string("the process's mappings cannot be read"));
    std::size_t advised = 0;
    for (Mapping const& mapping : *mappings) {
        // The program's own mappings stay for its whole life, so the pages dropped are always read back from them.
        if (mapping.file != file || mapping.written || mapping.executable || mapping.copiedKiB != 0)
            continue;
        if (auto const given = advise(mapping, MADV_DONTNEED, advised); !given)
            return std::unexpected(given.error());
    }
    return advised;
}
