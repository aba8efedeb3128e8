/*
 * Tells callers whether AVX2 code may run: active() needs both processor support, tested once and
 * kept, and the switch set by allow(), initially on.
 */
#include "reduction/wide_vectors.h"

#include <atomic>

namespace wide_vectors {

namespace {

std::atomic<bool> allowed{true};

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace

bool active() {
    return allowed.load(std::memory_order_relaxed) && cpuHasAvx2();
}

void allow(bool a) {
    allowed.store(a, std::memory_order_relaxed);
}

} // namespace wide_vectors
