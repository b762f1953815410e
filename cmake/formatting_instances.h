#pragma once

#include <fmt/format.h>

// The shared formatting library carries the formatting core for char, compiled
// once. Every file that logs through spdlog would otherwise compile that core
// again, with a writer for every argument type: four to five seconds a file
// without optimisation. Declared here, the files use the library's.
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(type_identity_t<char>)>, locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
