/* A library of known constants, for the tests of the giving back of a loaded library's pages. */
#define MAPPED_LIBRARY_BYTES (64 * 4096)

__attribute__((visibility("default"))) unsigned char const mapped_library_constants[MAPPED_LIBRARY_BYTES] = {1, 2, 3};
