#include "base/allocator_arenas.h"

#include <QTimer>

#include <malloc.h>

namespace {

constexpr int kArenas = 2;

bool giveBackPending = false;

}  // namespace

void limitAllocatorArenas() {
    mallopt(M_ARENA_MAX, kArenas);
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
