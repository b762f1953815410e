#pragma once

#include <cstddef>
#include <expected>
#include <set>
#include <string>

// The files this process has mapped, as the kernel names them.
std::set<std::string> mappedFiles();

// Asks the kernel to reclaim the resident pages of the read-only mappings of
// `files`: the code and constants of libraries nothing runs any more. Only
// clean pages are taken, and only those no other process maps; they are read
// from the file again when touched, so nothing the process reads changes.
// Written mappings are left alone: their pages hold what the process wrote
// there. The bytes of the mappings so advised; a text on failure.
std::expected<std::size_t, std::string> pageOutMappedFiles(std::set<std::string> const& files);
