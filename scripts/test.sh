#!/usr/bin/env bash
# Builds VRAQ with its tests (array bounds checked) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRAQ_CHECK_BOUNDS=ON -DVRAQ_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
