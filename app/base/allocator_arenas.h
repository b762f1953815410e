#pragma once

// Keeps the C library's allocator to two arenas: the GUI thread's and one for
// every other thread. With one arena per thread, the threads each test starts
// (stream decoding, the engine's workers) leave their freed memory scattered
// over many arenas, and the resident size grew with every test though the
// memory in use did not. Called before any thread starts.
void limitAllocatorArenas();

// Past the deferred deletions of a closed page and the next page's first paint.
inline constexpr int kGiveBackDelayMs = 1000;

// Has the allocator give the system back its free pages kGiveBackDelayMs from
// now, once what a closed page or an ended test left for deletion is gone: the
// allocator keeps them otherwise, tens of MiB after the globe or a test. Calls
// in a row give back once.
void giveBackFreeMemorySoon();
