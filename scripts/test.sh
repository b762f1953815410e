#!/bin/sh
# Installs what is missing, checks the formatting, builds the release and the
# sanitizer configurations with warnings as errors, and runs every test: the
# engine's under AddressSanitizer with UBSan, those of code that shares state
# between threads under ThreadSanitizer, then all, the desktop program's under Xvfb.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh

jobs=$(nproc)
strict=-DKORVI_WARNINGS_AS_ERRORS=ON
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $strict >/dev/null
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVI_SANITIZE=ON $strict >/dev/null
cmake -S . -B build/thread -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVI_SANITIZE=thread $strict >/dev/null
cmake --build build/release -j "$jobs"
cmake --build build/sanitize -j "$jobs" --target engine_tests
cmake --build build/thread -j "$jobs" --target thread_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize -L engine --output-on-failure -j "$jobs"
ctest --test-dir build/thread -L threads --output-on-failure -j "$jobs"
# The desktop program's tests draw on one virtual screen, with Mesa's software renderer.
xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    LP_NUM_THREADS=2 ctest --test-dir build/release --output-on-failure -j "$jobs"
