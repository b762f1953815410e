#!/bin/sh
# Installs what is missing, checks the formatting, builds the release and the
# sanitizer configurations with warnings as errors, all three at once, and runs
# every test: the release tree's, the desktop program's under Xvfb, once the
# release tree is built; those of code that shares state between threads under
# ThreadSanitizer once that tree is built; then the engine's under
# AddressSanitizer with UBSan. Every phase runs even when one before it failed;
# the failed ones are named at the end and the exit status is then non-zero.
set -u
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1

failed=
phase() {
    name=$1
    shift
    "$@" || failed="$failed, $name"
}

# Test phases that mostly wait on the stand-in or the screen run beside the
# builds: background_phase <log> <command...> starts one with its output in
# <log>; finish_phase <name> <log> <pid> waits for it, prints that output and
# notes a failure.
background_phase() {
    log=$1
    shift
    rm -f "$log.status"
    (
        "$@" >"$log" 2>&1
        echo $? >"$log.status"
    ) &
}
finish_phase() {
    wait "$3"
    echo "--- $1 ---"
    cat "$2"
    [ "$(cat "$2.status" 2>/dev/null)" = 0 ] || failed="$failed, $1"
}

jobs=$(nproc)
# The three builds share the memory: the heaviest files take up to about 1.5 GB
# each to compile, so each build runs no more at once than a third of what fits.
fits=$(($(awk '/^MemAvailable:/ {print $2}' /proc/meminfo) / 1500000 / 3))
build_jobs=$((fits < 1 ? 1 : fits < jobs ? fits : jobs))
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
# The three builds run at once so that no core idles while one build waits on a
# slow file or a link: the release build at full priority, the sanitizer trees
# behind it, niced, taking what it leaves. The tests run at full priority beside
# the builds still going: most of their time goes on waiting for the screen, the
# stand-in and their timers, and a test kept waiting by a compile is a test that
# may fail for it.
thread_build_log=build/thread/build-output.txt
background_phase "$thread_build_log" nice -n 10 cmake --build build/thread -j "$build_jobs" --target thread_tests
thread_build=$!
sanitize_build_log=build/sanitize/build-output.txt
background_phase "$sanitize_build_log" nice -n 19 cmake --build build/sanitize -j "$build_jobs" --target engine_tests
sanitize_build=$!
phase "release build" cmake --build build/release -j "$build_jobs"

# The desktop program's tests draw on one virtual screen, with Mesa's software
# renderer.
release_log=build/release/test-output.txt
background_phase "$release_log" xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb \
    LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 \
    ctest --test-dir build/release --output-on-failure -j "$jobs"
release_tests=$!
finish_phase "ThreadSanitizer build" "$thread_build_log" "$thread_build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
thread_log=build/thread/test-output.txt
background_phase "$thread_log" ctest --test-dir build/thread -L threads --output-on-failure -j "$thread_jobs"
thread_tests=$!
finish_phase "AddressSanitizer build" "$sanitize_build_log" "$sanitize_build"
finish_phase "release tests" "$release_log" "$release_tests"
finish_phase "ThreadSanitizer tests" "$thread_log" "$thread_tests"
# The engine's tests too wait on the stand-in and their timers more than they
# compute: twice as many at once as cores.
phase "AddressSanitizer tests" ctest --test-dir build/sanitize -L engine --output-on-failure -j "$((jobs * 2))"

if [ -n "$failed" ]; then
    echo "failed phases: ${failed#, }" >&2
    exit 1
fi
