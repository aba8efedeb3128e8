#pragma once
// Normal deviates from a fixed seed, the same on every platform (no library distribution involved), for
// the synthetic maps of the fit tests and benchmarks.

#include <cmath>
#include <cstdint>

class Noise {
public:
    explicit Noise(uint64_t seed = 2024) : seed_(seed) {}
    // The first deviate to the radius, the second to the angle: named in turn, as the operands of a product
    // are drawn in no set order.
    double normal() {
        const double radius = std::sqrt(-2 * std::log(uniform()));
        return radius * std::cos(6.283185307179586 * uniform());
    }

private:
    double uniform() {
        seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(seed_ >> 11) + 0.5) / 9007199254740992.0;
    }
    uint64_t seed_;
};
