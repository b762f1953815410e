#pragma once

// A file of known bytes on the build's disk, mapped and read by the tests of
// the giving back of mapped pages, and the kernel's account of a mapping.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

inline constexpr std::size_t kPatternPages = 64;

// A file on the build's disk, not in a memory file system whose pages the kernel cannot drop.
struct PatternFile {
    QTemporaryDir folder{QCoreApplication::applicationDirPath() + "/mapped-files-XXXXXX"};
    std::string path;
    std::size_t size = kPatternPages * std::size_t(sysconf(_SC_PAGESIZE));

    explicit PatternFile(char const* name) {
        path = QDir(folder.path()).canonicalPath().toStdString() + "/" + name;
        std::string bytes(size, '\0');
        for (std::size_t at = 0; at < size; ++at)
            bytes[at] = char(at * 7 % 251);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        // Written back, so that its pages are clean ones the kernel may drop.
        int const descriptor = open(path.c_str(), O_RDONLY);
        fsync(descriptor);
        close(descriptor);
    }

    char const* map(int protection) const {
        int const descriptor = open(path.c_str(), O_RDONLY);
        void* mapped = mmap(nullptr, size, protection, MAP_PRIVATE, descriptor, 0);
        close(descriptor);
        return mapped == MAP_FAILED ? nullptr : static_cast<char const*>(mapped);
    }

    bool holdsPattern(char const* mapped) const {
        for (std::size_t at = 0; at < size; ++at)
            if (mapped[at] != char(at * 7 % 251))
                return false;
        return true;
    }
};

// The resident KiB of the mapping that holds `address`, from the kernel's account.
inline long residentKiB(void const* address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    auto const at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        if (std::sscanf(line.c_str(), "%zx-%zx ", &from, &to) == 2 && line.find(' ') < line.find(':'))
            inside = from <= at && at < to;
        else if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}
