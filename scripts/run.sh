#!/usr/bin/env bash
# Builds VRAQ (optimised) and starts it from its program directory, build/release/program/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target VRAQ
exec "$build/program/VRAQ" "$@"
