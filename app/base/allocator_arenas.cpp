#include "base/allocator_arenas.h"

#include <QTimer>

#include <malloc.h>

#include "base/library_use.h"

namespace {

constexpr int kArenas = 2;
// Past the deferred deletions and the next page's first paint.
constexpr int kGiveBackDelayMs = 1000;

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
        pageOutUnusedLibraries();
    });
}
