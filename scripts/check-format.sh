#!/bin/sh
# Fails when a tracked C or C++ file differs from what .clang-format makes of it.
set -eu
cd "$(dirname "$0")/.."
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
