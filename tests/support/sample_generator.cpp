/*
 * Computes the expected count of every detector cell from a measurement's rate, the efficiency and
 * the beam stop, draws a noisy integer from it and writes the result as an ORN file. All the noise
 * comes from one generator seeded by the measurement, so the order of the draws is part of the
 * result.
 */
#include "support/sample_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "support/orn_fixtures.h"

namespace samples {

uint32_t Counts::poisson(double mean) {
    if (mean <= 0) return 0;
    if (mean < 30) { // Knuth: multiply uniforms until below exp(-mean)
        const double limit = std::exp(-mean);
        uint32_t k = 0;
        // Each pass uses one more uniform, so a draw of k takes k + 1 of them and shifts all later
        // cells.
        for (double p = uniform(); p > limit; p *= uniform()) ++k;
        return k;
    }
    // Large means: the normal approximation (Box-Muller), rounded.
    const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * std::numbers::pi * uniform());
    const double v = std::nearbyint(mean + std::sqrt(mean) * z);
    // The ceiling is the largest value two bytes hold; ornRawBytes would drop the higher bits of
    // anything above it.
    return v < 0 ? 0 : v > 65535 ? 65535 : static_cast<uint32_t>(v);
}

double radiusOf(int x, int y) {
    return std::hypot(x - kCentre, y - kCentre);
}

double qOf(double r, double distance) {
    // Cells become mm first: r = 40 at 2000 mm gives atan(200 / 2000) = 0.0997, hence q of about
    // 0.104.
    const double twoTheta = std::atan(r * kCell / distance);
    return 4 * std::numbers::pi / kWavelength * std::sin(twoTheta / 2);
}

double efficiency(int x, int y) {
    return 1 + 0.05 * (x - kCentre) / kCentre + 0.04 * std::sin(2 * std::numbers::pi * x / 16.0) +
           0.03 * std::cos(2 * std::numbers::pi * y / 42.0) - (x == 97 ? 0.15 : 0.0);
}

double pastBeamStop(double r) {
    // The share is 0 up to r = 3.6, 0.5 at 3.9 and 1 from 4.2 on.
    return std::clamp((r - kBeamStop) / 0.6, 0.0, 1.0);
}

double cellScattering(double r) {
    return 6 + 2500 * std::exp(-(r / 3.5) * (r / 3.5)) + 60 / (1 + r * r / 25);
}

uint64_t write(const std::string& folder, const Measurement& m) {
    constexpr double background = 1.2; // electronic and room counts per cell, beam stop or not
    OrnRawFile raw;
    raw.nx = raw.ny = kSize;
    raw.width = 2;
    raw.header.head1 = m.run;
    raw.header.title = "SAMPLE";
    raw.header.sampleName = m.sampleName;
    raw.header.countText = "   600";
    raw.header.monitorText = "  150000";
    raw.header.date = "14/03/2024";
    raw.header.hour = "10:12:40";
    raw.header.x0 = "0064";
    raw.header.y0 = "0064";
    raw.header.comment = "generated";
    Counts counts(m.seed);
    uint64_t total = 0;
    raw.counts.resize(kSize * kSize);
    for (int y = 1; y <= kSize; ++y) {
        for (int x = 1; x <= kSize; ++x) {
            // The background is added after both factors, so cells in the shadow still have a mean
            // of 1.2.
            const double mean = efficiency(x, y) * pastBeamStop(radiusOf(x, y)) * m.rate(x, y) + background;
            const uint32_t c = counts.poisson(mean);
            raw.counts[static_cast<size_t>((y - 1) * kSize + (x - 1))] = c; // file order: x runs fastest
            total += c;
        }
    }
    // The sum is known only after the loops, and must be in the header before ornRawBytes lays it
    // out.
    raw.header.totalSum = std::to_string(total);
    char trailer[160];
    std::snprintf(trailer, sizeof trailer,
                  "\r\nThickness Sample =%g\r\nTransmission =%g\r\nLambda (lecture) =%g\r\n", m.thickness,
                  m.transmission, kWavelength);
    raw.trailer = trailer;
    writeBinaryFile(folder + "/" + m.file, ornRawBytes(raw));
    return total;
}

} // namespace samples
