#pragma once

#include <cstddef>
#include <expected>
#include <set>
#include <string>

// The files this process has mapped, as the kernel names them.
std::set<std::string> mappedFiles();

// Asks the kernel to take from this process the resident pages of the
// read-only mappings of `files`: the code and constants of libraries nothing
// runs any more. Pages are read from the file again when touched, so nothing
// the process reads changes. A loaded library's pages go even where another
// process maps them too, unless the process copied them (relocated data); of
// other files, only the pages no other process maps go. Written mappings are
// left alone: their pages hold what the process wrote there. The bytes of the
// mappings so advised; a text on failure.
std::expected<std::size_t, std::string> pageOutMappedFiles(std::set<std::string> const& files);

// Asks the kernel the same of the program file's read-only data: its constants
// and what is compiled into it (pictures, fonts, pages), resident once read, as
// the globe's pictures are. Its code stays, and so do the pages the loader
// copied to relocate them. The bytes of the mappings so advised; a text on
// failure.
std::expected<std::size_t, std::string> dropProgramConstants();
