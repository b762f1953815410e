#include "tests/allocator_arenas_test.h"

#include <QTest>
#include <array>
#include <cstdlib>
#include <thread>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/allocator_arenas.h"

namespace {

// A decoded 1080p frame: once such a block is freed, an allocator left to move
// its thresholds serves blocks up to its size from its arenas, and keeps up to
// twice its size free at an arena's end.
constexpr std::size_t kFrameBytes = 1920 * 1080 * 3 / 2;
constexpr std::size_t kBlockBytes = 1024 * 1024;
constexpr std::size_t kBlocks = 4;
constexpr long kPageBytes = 4096;

void* touched(std::size_t bytes) {
    auto* block = static_cast<char volatile*>(std::malloc(bytes));
    for (std::size_t at = 0; at < bytes; at += kPageBytes)
        block[at] = 1;
    return const_cast<char*>(block);
}

// The bytes the arenas hold from the system more than before, once a frame and
// then several large blocks were used and freed.
long arenaGrowthAfterLargeBlocks() {
    std::free(touched(16));
    long const before = long(mallinfo2().arena);
    std::free(touched(kFrameBytes));
    std::array<void*, kBlocks> blocks{};
    for (void*& block : blocks)
        block = touched(kBlockBytes);
    for (void* block : blocks)
        std::free(block);
    return long(mallinfo2().arena) - before;
}

// The growth in a child of its own, set up as the program is: the allocator's
// settings hold for the whole process and for its whole life.
long arenaGrowthInAChild(bool otherThread) {
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    pid_t const child = fork();
    if (child == 0) {
        close(channel[0]);
        setUpAllocator();
        long growth = 0;
        if (otherThread)
            std::thread([&growth] { growth = arenaGrowthAfterLargeBlocks(); }).join();
        else
            growth = arenaGrowthAfterLargeBlocks();
        bool const written = write(channel[1], &growth, sizeof growth) == ssize_t(sizeof growth);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    long growth = -1;
    if (child < 0 || read(channel[0], &growth, sizeof growth) != ssize_t(sizeof growth))
        growth = -1;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return growth;
}

}  // namespace

void AllocatorArenasTest::freedLargeBlocksGoBackToTheSystem_data() {
    QTest::addColumn<bool>("otherThread");
    QTest::newRow("the GUI thread's arena") << false;
    QTest::newRow("the other threads' arena") << true;
}

void AllocatorArenasTest::freedLargeBlocksGoBackToTheSystem() {
    QFETCH(bool, otherThread);
    long const growth = arenaGrowthInAChild(otherThread);
    QVERIFY2(growth >= 0, "the child did not report");
    QVERIFY2(growth < long(kBlockBytes), qPrintable(QStringLiteral("the arenas kept %1 bytes").arg(growth)));
}
