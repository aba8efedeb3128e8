#!/usr/bin/env bash
# Builds VRAQ with its tests (array bounds checked) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/test"
# Line tables only (-g1): a failure's backtrace still names files and lines, and the build takes a good
# part less time; the code is the same as with full debug information.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRAQ_CHECK_BOUNDS=ON -DVRAQ_TESTS=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
export QT_QPA_PLATFORM=offscreen
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
