#!/bin/sh
# Builds Korvi, starts the local stand-in service on its default ports, then the
# desktop program against it. Without a display the program runs on a virtual
# one (Xvfb), and the script prints how to take a screenshot of it. Closing the
# window ends the program, and the stand-in with it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target korvi-testbed korvi korvi_translations

state=$(mktemp -d "${TMPDIR:-/tmp}/korvi-run-XXXXXX")
build/release/testbed/korvi-testbed "$@" >"$state/testbed.out" 2>"$state/testbed.err" &
testbed=$!
trap 'kill "$testbed" 2>/dev/null; wait "$testbed" 2>/dev/null; rm -rf "$state"' EXIT
trap 'exit 130' INT TERM

# The stand-in prints its listeners, then its CA file once it is ready.
tries=0
until grep -q '^ca-file: ' "$state/testbed.out"; do
    if ! kill -0 "$testbed" 2>/dev/null || [ "$tries" -ge 300 ]; then
        echo "run: the stand-in did not start:" >&2
        cat "$state/testbed.err" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
cat "$state/testbed.out"
ca_file=$(sed -n 's/^ca-file: //p' "$state/testbed.out")
listener() { sed -n "s|^listening: $1 https://\(127\.0\.0\.1:[0-9]*\)\$|\1|p" "$state/testbed.out" | head -n 1; }

# Everything stays on this machine: the stand-in's addresses, and the route
# check's resolvers on loopback.
export SSL_CERT_FILE="$ca_file"
export KORVI_WEB_SERVICE_HOST="$(listener https)"
export KORVI_WEB_SERVICE_IPV4_HOST="$(listener ipv4)"
export KORVI_INFRA_CHECK_HOST="$(listener check)"
export KORVI_APP_WEB_HOST="$(listener https)"
export KORVI_ROUTE_RESOLVER_IPV4=127.0.0.53 KORVI_ROUTE_RESOLVER_IPV6=::1
# The web engine's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ -n "${DISPLAY:-}" ]; then
    build/release/app/korvi
    exit 0
fi
auth="$state/Xauthority"
xvfb-run -a -f "$auth" -s "-screen 0 1920x1080x24" sh -c '
    echo "korvi runs on the virtual display $DISPLAY. A screenshot of it:"
    echo "    DISPLAY=$DISPLAY XAUTHORITY='"$auth"' sh scripts/screenshot.sh korvi.png"
    exec env LIBGL_ALWAYS_SOFTWARE=1 build/release/app/korvi'
