#!/bin/sh
# Installs what is missing, builds the release and the sanitizer configurations,
# checks the formatting, and runs every test: the engine's under AddressSanitizer and UBSan, then all.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh

jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVI_WARNINGS_AS_ERRORS=ON >/dev/null
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVI_SANITIZE=ON -DKORVI_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/release -j "$jobs"
cmake --build build/sanitize -j "$jobs" --target engine_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize -L engine --output-on-failure -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
