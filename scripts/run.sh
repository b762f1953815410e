#!/bin/sh
# Builds Korvi and starts the local stand-in service on its default ports.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target korvi-testbed
exec build/release/testbed/korvi-testbed "$@"
