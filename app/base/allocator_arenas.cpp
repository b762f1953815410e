#include "base/allocator_arenas.h"

#include <QThreadPool>
#include <QTimer>

#include <malloc.h>

namespace {

constexpr int kArenas = 2;
// The C library allocator's default threshold for blocks of their own and for
// giving back the free end of an arena, held there.
constexpr int kAllocatorThresholdBytes = 128 * 1024;

bool giveBackPending = false;

}  // namespace

void setUpAllocator() {
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kAllocatorThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kAllocatorThresholdBytes);
}

void endIdlePoolThreadsSoon() {
    QThreadPool::globalInstance()->setExpiryTimeout(kPoolThreadExpiryMs);
}

void giveBackFreeMemorySoon() {
    if (giveBackPending)
        return;
    giveBackPending = true;
    QTimer::singleShot(kGiveBackDelayMs, [] {
        giveBackPending = false;
        malloc_trim(0);
    });
}
