#include "base/allocator_arenas.h"

#include <QTimer>

#include <malloc.h>

namespace {

constexpr int kArenas = 2;

bool giveBackPending = false;

}  // namespace

void setUpAllocator() {
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kAllocatorThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kAllocatorThresholdBytes);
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
