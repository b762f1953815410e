#include "tests/mapped_files_test.h"

#include <QTest>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/library_use.h"
#include "base/mapped_files.h"
#include "tests/pattern_file.h"

namespace {

constexpr std::size_t kLibraryBytes = 64 * 4096;

// The test library, loaded for a test's length, with its constants as the compiler laid them out.
struct MappedLibrary {
    void* handle = dlopen(KORVI_MAPPED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    unsigned char const* constants =
        handle ? static_cast<unsigned char const*>(dlsym(handle, "mapped_library_constants")) : nullptr;
    std::string file = [] {
        char real[PATH_MAX];
        return std::string(realpath(KORVI_MAPPED_LIBRARY, real) ? real : "");
    }();

    ~MappedLibrary() {
        if (handle)
            dlclose(handle);
    }
    bool holdsItsConstants() const {
        unsigned sum = 0;
        for (std::size_t at = 0; at < kLibraryBytes; ++at)
            sum += constants[at] * unsigned(at + 1);
        return sum == 1 + 2 * 2 + 3 * 3;
    }
};

// A process of its own that maps the library's pages too, as the X server and the web engine's helpers map the
// libraries they share with the program, until it is told to end.
class SharingProcess {
public:
    explicit SharingProcess(MappedLibrary const& library) {
        if (pipe(ready_) != 0 || pipe(done_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            char const mapped = library.holdsItsConstants() ? 'y' : 'n';
            char end;
            if (write(ready_[1], &mapped, 1) != 1 || read(done_[0], &end, 1) != 1)
                _exit(1);
            _exit(0);
        }
        char mapped = 'n';
        sharing_ = pid_ > 0 && read(ready_[0], &mapped, 1) == 1 && mapped == 'y';
    }
    ~SharingProcess() {
        char const end = 'e';
        if (pid_ > 0 && write(done_[1], &end, 1) == 1)
            waitpid(pid_, nullptr, 0);
        for (int descriptor : {ready_[0], ready_[1], done_[0], done_[1]})
            if (descriptor >= 0)
                close(descriptor);
    }
    bool sharing() const { return sharing_; }

private:
    int ready_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool sharing_ = false;
};

constexpr std::size_t kConstantPages = 64;
constexpr std::size_t kConstantPageBytes = 4096;
// A read fault on a file mapping also maps the cached pages of its aligned 64 KiB around it, so touching the
// constants' neighbours brings back up to 16 pages at either end of the array, 17 as the array is not aligned.
constexpr std::size_t kFaultAroundPages = 17;

// Constants of this program's own file, laid out by the compiler with its other
// read-only data, as the pictures compiled into the program are.
constexpr auto kProgramConstants = [] {
    std::array<unsigned char, kConstantPages * kConstantPageBytes> bytes{};
    for (std::size_t page = 0; page < kConstantPages; ++page)
        for (std::size_t at = 0; at < kConstantPageBytes; ++at)
            bytes[page * kConstantPageBytes + at] =
                static_cast<unsigned char>((page * kConstantPageBytes + at) * 7 % 251);
    return bytes;
}();

// Read through a pointer the compiler cannot see through, so that the bytes come from the program's pages.
bool holdsProgramConstants(unsigned char const* at) {
    unsigned char const* volatile constants = at;
    for (std::size_t offset = 0; offset < kProgramConstants.size(); ++offset)
        if (constants[offset] != (offset * 7 % 251))
            return false;
    return true;
}

// How many of the pages of [bytes, bytes + size) this process has in memory, from the kernel's page map.
long presentPages(void const* bytes, std::size_t size) {
    int const map = open("/proc/self/pagemap", O_RDONLY);
    if (map < 0)
        return -1;
    std::uintptr_t const first = reinterpret_cast<std::uintptr_t>(bytes) / kConstantPageBytes;
    std::uintptr_t const last = (reinterpret_cast<std::uintptr_t>(bytes) + size - 1) / kConstantPageBytes;
    long present = 0;
    for (std::uintptr_t page = first; page <= last; ++page) {
        std::uint64_t entry = 0;
        if (pread(map, &entry, sizeof entry, off_t(page * sizeof entry)) != ssize_t(sizeof entry)) {
            present = -1;
            break;
        }
        present += long(entry >> 63);
    }
    close(map);
    return present;
}

// Pointers the loader wrote into the program's pages when it started and then made read-only.
char const* const kRelocatedTexts[] = {"first", "second", "third"};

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

void MappedFilesTest::librariesOfAUseGoOnceItsLastUseEnds() {
    // Mapped before any use, as the program's own libraries are.
    PatternFile const own("own.so");
    char const* ownPages = own.map(PROT_READ);
    std::optional<LibraryUse> first(std::in_place);
    // Mapped by the feature in use, as the web engine's libraries are.
    PatternFile const loaded("loaded.so");
    char const* loadedPages = loaded.map(PROT_READ);
    QVERIFY(ownPages && loadedPages);
    QVERIFY(own.holdsPattern(ownPages) && loaded.holdsPattern(loadedPages));
    long const touchedKiB = long(loaded.size / 1024);
    {
        LibraryUse const second;
        first.reset();
        pageOutUnusedLibraries();
        QCOMPARE(residentKiB(loadedPages), touchedKiB);
    }
    pageOutUnusedLibraries();
    QVERIFY2(residentKiB(loadedPages) < touchedKiB / 4, std::to_string(residentKiB(loadedPages)).c_str());
    QCOMPARE(residentKiB(ownPages), touchedKiB);
    QVERIFY(loaded.holdsPattern(loadedPages));
    munmap(const_cast<char*>(ownPages), own.size);
    munmap(const_cast<char*>(loadedPages), loaded.size);
}

void MappedFilesTest::loadedLibraryLeavesThoughAnotherProcessMapsIt() {
    MappedLibrary const library;
    QVERIFY2(library.constants, dlerror());
    QVERIFY(library.holdsItsConstants());
    long const touchedKiB = residentKiB(library.constants);
    QVERIFY(touchedKiB >= long(kLibraryBytes / 1024));
    SharingProcess const other(library);
    QVERIFY(other.sharing());

    auto const advised = pageOutMappedFiles({library.file});
    QVERIFY2(advised, advised ? "" : advised.error().c_str());
    QVERIFY(*advised >= kLibraryBytes);
    QVERIFY2(residentKiB(library.constants) < touchedKiB / 4, std::to_string(residentKiB(library.constants)).c_str());
    QVERIFY(library.holdsItsConstants());
}

void MappedFilesTest::copiedPagesOfALibraryStay() {
    MappedLibrary const library;
    QVERIFY2(library.constants, dlerror());
    // Written once and made read-only again, as the loader does with the relocated data of a library.
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    auto* copied = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(library.constants) + 2 * page) &
                                                    ~std::uintptr_t(page - 1));
    QCOMPARE(mprotect(copied, page, PROT_READ | PROT_WRITE), 0);
    copied[0] = 'w';
    QCOMPARE(mprotect(copied, page, PROT_READ), 0);

    auto const advised = pageOutMappedFiles({library.file});
    QVERIFY2(advised, advised ? "" : advised.error().c_str());
    QCOMPARE(copied[0], 'w');
    QVERIFY(residentKiB(copied) > 0);
}

void MappedFilesTest::programConstantsAreReadAgainFromTheProgram() {
    unsigned char const* constants = kProgramConstants.data();
    QVERIFY(holdsProgramConstants(constants));
    long const pages = presentPages(constants, kProgramConstants.size());
    QVERIFY2(pages >= long(kConstantPages), std::to_string(pages).c_str());
    long const codeKiB = residentKiB(reinterpret_cast<void const*>(&holdsProgramConstants));

    auto const dropped = dropProgramConstants();
    QVERIFY2(dropped, dropped ? "" : dropped.error().c_str());
    QVERIFY(*dropped >= kProgramConstants.size());
    std::size_t const interiorPages = kConstantPages - 2 * kFaultAroundPages;
    long const left =
        presentPages(constants + kFaultAroundPages * kConstantPageBytes, interiorPages * kConstantPageBytes);
    QVERIFY2(left >= 0 && left < long(interiorPages / 4), std::to_string(left).c_str());
    QVERIFY(residentKiB(reinterpret_cast<void const*>(&holdsProgramConstants)) >= codeKiB / 2);
    QVERIFY(holdsProgramConstants(constants));
    char const* const* volatile texts = kRelocatedTexts;
    QCOMPARE(QByteArray(texts[0]), QByteArray("first"));
    QCOMPARE(QByteArray(texts[2]), QByteArray("third"));
}
