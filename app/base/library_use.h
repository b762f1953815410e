#pragma once

// Marks, while it lives, what a feature showing on screen loads as in use: the
// web engine's libraries and the OpenGL driver's, which stay mapped once loaded
// and keep resident the pages they touched, well over a hundred MiB after the
// web views and the globe. Made before the feature loads them. Once the last
// mark is gone, the kernel is asked to reclaim the pages of the libraries mapped
// since the first mark, as the allocator gives back its free pages
// (allocator_arenas.h).
class LibraryUse {
public:
    LibraryUse();
    ~LibraryUse();
    LibraryUse(LibraryUse const&) = delete;
    LibraryUse& operator=(LibraryUse const&) = delete;
};

// That reclaiming, once for each time the marks ended, and only while none is made again.
void pageOutUnusedLibraries();
