#!/bin/sh
# Installs what is missing, checks the formatting, builds the release and the
# sanitizer configurations with warnings as errors, and runs every test: those
# of code that shares state between threads under ThreadSanitizer, the engine's
# under AddressSanitizer with UBSan, then the release tree's, the desktop
# program's under Xvfb. Every phase runs even when one before it failed; the
# failed ones are named at the end and the exit status is then non-zero.
set -u
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1

failed=
phase() {
    name=$1
    shift
    "$@" || failed="$failed, $name"
}

jobs=$(nproc)
# ThreadSanitizer slows every program several times over: fewer of them at once than cores.
thread_jobs=$((jobs > 1 ? jobs / 2 : 1))
# Benchmarks are never run here. The engine's test programs are built and run in
# the sanitizer trees only; the release tree keeps the build checks and the
# desktop program's tests. The sanitizer trees start the release tree's stand-in,
# a process of its own.
strict="-DKORVI_WARNINGS_AS_ERRORS=ON -DKORVI_BENCHMARKS=OFF"
testbed=-DKORVI_TESTBED_PROGRAM="$PWD/build/release/testbed/korvi-testbed"
keys=-DKORVI_KEY_DIR="$PWD/build/release/keys"
phase "format check" scripts/check-format.sh
phase "release configuration" cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $strict \
    -DKORVI_ENGINE_TESTS=OFF >/dev/null
phase "AddressSanitizer configuration" cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVI_SANITIZE=ON \
    $strict "$testbed" "$keys" >/dev/null
phase "ThreadSanitizer configuration" cmake -S . -B build/thread -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVI_SANITIZE=thread \
    $strict "$testbed" "$keys" >/dev/null
phase "release build" cmake --build build/release -j "$jobs"
phase "ThreadSanitizer build" cmake --build build/thread -j "$jobs" --target thread_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The ThreadSanitizer tests spend much of their time waiting on the network, so
# they run while the AddressSanitizer tree builds; their output follows the build's.
thread_log=build/thread/test-output.txt
(
    ctest --test-dir build/thread -L threads --output-on-failure -j "$thread_jobs" >"$thread_log" 2>&1
    echo $? >"$thread_log.status"
) &
thread_tests=$!
phase "AddressSanitizer build" cmake --build build/sanitize -j "$jobs" --target engine_tests
wait "$thread_tests"
cat "$thread_log"
[ "$(cat "$thread_log.status")" = 0 ] || failed="$failed, ThreadSanitizer tests"
phase "AddressSanitizer tests" ctest --test-dir build/sanitize -L engine --output-on-failure -j "$jobs"
# The desktop program's tests draw on one virtual screen, with Mesa's software renderer.
phase "release tests" xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
    GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 ctest --test-dir build/release --output-on-failure -j "$jobs"

if [ -n "$failed" ]; then
    echo "failed phases: ${failed#, }" >&2
    exit 1
fi
