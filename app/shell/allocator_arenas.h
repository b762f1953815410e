#pragma once

// Keeps the C library's allocator to two arenas: the GUI thread's and one for
// every other thread. With one arena per thread, the threads each test starts
// (stream decoding, the engine's workers) leave their freed memory scattered
// over many arenas, and the resident size grew with every test though the
// memory in use did not. Called before any thread starts.
void limitAllocatorArenas();
