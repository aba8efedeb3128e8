#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them (pass a benchmark name to run one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVRAQ_BENCH=ON
cmake --build "$build" -j "$(nproc)"
for b in "$build"/bench/bench_*; do
    if [ $# -eq 0 ] || [[ "$(basename "$b")" == *"$1"* ]]; then "$b"; fi
done
