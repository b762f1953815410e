#include "tests/mapped_files_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/mapped_files.h"

namespace {

constexpr std::size_t kPages = 64;

// A file on the build's disk, not in a memory file system whose pages the kernel cannot drop.
struct PatternFile {
    QTemporaryDir folder{QCoreApplication::applicationDirPath() + "/mapped-files-XXXXXX"};
    std::string path;
    std::size_t size = kPages * std::size_t(sysconf(_SC_PAGESIZE));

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

// The resident KiB of the mapping that starts at `start`, from the kernel's account.
long residentKiB(void const* start) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        if (std::sscanf(line.c_str(), "%zx-%zx ", &from, &to) == 2 && line.find(' ') < line.find(':'))
            inside = from == reinterpret_cast<std::uintptr_t>(start);
        else if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

}  // namespace

void MappedFilesTest::pagedOutFileIsReadAgainFromTheFile() {
    PatternFile const file("library.so");
    char const* mapped = file.map(PROT_READ);
    QVERIFY(mapped);
    QVERIFY(file.holdsPattern(mapped));
    long const touchedKiB = long(file.size / 1024);
    QCOMPARE(residentKiB(mapped), touchedKiB);
    QVERIFY(mappedFiles().count(file.path));

    auto const advised = pageOutMappedFiles({file.path, "/no/such/library.so"});
    QVERIFY2(advised, advised ? "" : advised.error().c_str());
    QCOMPARE(*advised, file.size);
    QVERIFY2(residentKiB(mapped) < touchedKiB / 4, std::to_string(residentKiB(mapped)).c_str());
    QVERIFY(file.holdsPattern(mapped));
    munmap(const_cast<char*>(mapped), file.size);
}

void MappedFilesTest::writtenMappingKeepsItsPages() {
    PatternFile const file("data.bin");
    char const* mapped = file.map(PROT_READ | PROT_WRITE);
    QVERIFY(mapped);
    auto* written = const_cast<char*>(mapped);
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < file.size; at += page)
        written[at] = 'w';
    long const residentBefore = residentKiB(mapped);

    auto const advised = pageOutMappedFiles({file.path});
    QVERIFY(advised);
    QCOMPARE(*advised, std::size_t(0));
    QCOMPARE(residentKiB(mapped), residentBefore);
    for (std::size_t at = 0; at < file.size; at += page)
        QCOMPARE(mapped[at], 'w');
    munmap(written, file.size);
}
