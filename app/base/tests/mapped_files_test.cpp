#include "tests/mapped_files_test.h"

#include <QTest>
#include <optional>
#include <string>

#include "base/library_use.h"
#include "base/mapped_files.h"
#include "tests/pattern_file.h"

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
