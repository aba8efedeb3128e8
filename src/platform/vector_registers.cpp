/*
 * Clears the upper register halves where the processor reports AVX, and does nothing on other
 * architectures.
 */
#include "platform/vector_registers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vector_registers {

#if defined(__x86_64__) || defined(__i386__)
namespace {
[[gnu::target("avx")]] void zeroUpper() {
    _mm256_zeroupper();
}
} // namespace

void clearUpperHalves() {
    // The processor is asked once; later calls reuse the answer.
    static const bool has = __builtin_cpu_supports("avx");
    if (has) zeroUpper();
}
#else
void clearUpperHalves() {}
#endif

} // namespace vector_registers
