#!/usr/bin/env bash
# Builds VRAQ's tests with AddressSanitizer and UndefinedBehaviorSanitizer (array bounds checked too, and
# every conversion of a floating-point value to an integer too large for it) and runs every test; any
# report fails the run. Not part of CI: a sanitized build takes several times longer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/sanitizers"
# g++ 12 with both sanitizers miscompiles a call `(p->*member)()` made in a member function (it loses `this`)
# and an index into `(c ? a : b)`: the tests call members through std::invoke, the program takes a pointer.
flags="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRAQ_CHECK_BOUNDS=ON -DVRAQ_TESTS=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow"
export QT_QPA_PLATFORM=offscreen
# Leaks are not looked for: Qt keeps its font and plugin caches until the process ends.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 1800
