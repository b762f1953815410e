#pragma once

// Keeps the C library's allocator to two arenas: the GUI thread's and one for
// every other thread. With one arena per thread, the threads each test starts
// (stream decoding, the engine's workers) leave their freed memory scattered
// over many arenas, and the resident size grew with every test though the
// memory in use did not. Holds its thresholds at their defaults too:
// left to move, they rise to the size of the largest block freed (a decoded
// frame, a page's picture), blocks that size then come from the arenas instead
// of the system, and the free end they leave in the other threads' arena is
// given back neither when freed nor by malloc_trim, which gives back the free
// end of the GUI thread's arena alone. Called before any thread starts.
void setUpAllocator();

// Past the deferred deletions of a closed page and the next page's first paint.
inline constexpr int kGiveBackDelayMs = 1000;

// How long a thread of Qt's shared pool waits for more work before it ends:
// long enough for a burst of work (the pictures of a page's first paint) to
// reuse the threads, short enough that they are gone, and the blocks each held
// for itself back in its arena, when a closed page's memory is given back.
inline constexpr int kPoolThreadExpiryMs = kGiveBackDelayMs / 2;

// Qt's shared pool, which picture conversions and smooth scaling split their
// rows over, starts up to one thread per core and keeps each 30 s past its
// last work, their stacks' pages and their blocks with them. Has them end
// kPoolThreadExpiryMs after their work instead. Called before the pool runs
// anything: a thread already waiting keeps its wait.
void endIdlePoolThreadsSoon();

// Has the allocator give the system back its free pages kGiveBackDelayMs from
// now, once what a closed page or an ended test left for deletion is gone: the
// allocator keeps them otherwise, tens of MiB after the globe or a test. Calls
// in a row give back once.
void giveBackFreeMemorySoon();
