#!/bin/sh
# Builds Korvi, then starts the local stand-in service on its default ports and
# the desktop program against it (scripts/run_world.sh). When it can, both run in
# a network of their own: loopback, and one link with the default route, so that
# korvi sees a connected machine, nothing leaves it, and two runs at once do not
# share ports. Without a display the program runs on a virtual one (Xvfb), and the
# script prints how to take a screenshot of it and how to reach it over VNC.
# Closing the window ends the program, and the stand-in with it.
#
# KORVI_BUILD_DIR names a build tree to use as it is: no package install, no build.
set -eu
build=${KORVI_BUILD_DIR:-}
case $build in
"" | /*) ;;
*) build=$PWD/$build ;;
esac
cd "$(dirname "$0")/.."
if [ -z "$build" ]; then
    scripts/install-deps.sh
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build/release -j "$(nproc)" --target korvi-testbed korvi korvi_translations
    build=$PWD/build/release
fi

# A display named that cannot be opened: nothing starts.
if [ -n "${DISPLAY:-}" ] && ! why=$(xdpyinfo 2>&1 >/dev/null); then
    echo "run: the display $DISPLAY cannot be opened ($(echo "$why" | tail -n 1)): nothing was started" >&2
    exit 1
fi

# A network namespace of our own: root makes one directly, anyone else inside a
# user namespace where they are root. A trial one first tells whether the link can
# be set up there and the display reached from it (an X server known only by a
# TCP address or an abstract socket is not).
if [ "$(id -u)" -eq 0 ]; then
    namespace="--net" enter="-n"
else
    namespace="--user --map-root-user --net" enter="-U -n --preserve-credentials"
fi
# shellcheck disable=SC2086 # the options are separate words
if why=$(unshare $namespace sh -c 'sh scripts/private_network.sh && { [ -z "${DISPLAY:-}" ] || xdpyinfo; }' 2>&1 >/dev/null); then
    echo "run: korvi and the stand-in run in a network namespace of their own (enter it with: nsenter -t $$ $enter)"
    # shellcheck disable=SC2086
    exec unshare $namespace sh scripts/run_world.sh "$build" private "$@"
fi
echo "run: no network namespace of its own here ($(echo "$why" | tail -n 1)): the stand-in listens on this" \
    "machine's loopback at its fixed ports, and korvi sees this machine's network"
exec sh scripts/run_world.sh "$build" shared "$@"
