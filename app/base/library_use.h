#pragma once

// Marks, while it lives, what a feature loads as in use: the libraries of the
// stream test's codecs and the OpenGL driver's of the globe, which stay mapped
// once loaded and keep resident the pages they touched after the feature is
// gone. Made before the feature loads them. Once the last
// mark is gone, the kernel is asked to reclaim the pages of the libraries mapped
// since the first mark, and of the program's constants the feature read (the
// globe's pictures), as the allocator gives back its free pages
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
