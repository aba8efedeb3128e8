// Writes a small measured set into <data folder>/sample: raw laboratory (ORN) files of a 128 x 128
// detector, 2-byte counts, as a treatment needs them:
//   KQsphere.dat      the sample: dilute spheres (radius 150 A, 5 % spread) in a cell, rings around the beam
//   KQempty_cell.dat  the empty cell (the reference)
//   KQwater.dat       water (the calibration): flat, so that it shows the detector's efficiency pattern
//   KQbackground.dat  blocked beam: electronic and room background
// Wavelength 6 A, distance 2000 mm, cells of 5 mm, beam centre (64.5, 64.5), beam stop of radius 4 cells:
// the values of datv/MKQWavDist.txt, datv/MKQcentre.txt and datv/MKQradBC.txt. The counts are drawn with
// Poisson noise from a fixed seed through our own sampler, so that every build writes the same bytes.
//
// Build with -DVRAQ_TOOLS=ON, then: make_sample_data <data folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <string>

#include "support/orn_fixtures.h"

namespace {

constexpr int kSize = 128;
constexpr double kCentre = 64.5;     // beam centre, in cells (columns and rows from 1)
constexpr double kCell = 5.0;        // mm
constexpr double kDistance = 2000.0; // mm
constexpr double kWavelength = 6.0;  // A
constexpr double kBeamStop = 3.6;    // radius of the beam stop's shadow, cells (the mask takes 4)

// Deterministic Poisson counts: mt19937's output is fixed by the standard, the distributions are not.
class Counts {
public:
    explicit Counts(uint32_t seed) : rng_(seed) {}
    uint32_t poisson(double mean) {
        if (mean <= 0) return 0;
        if (mean < 30) { // Knuth: multiply uniforms until below exp(-mean)
            const double limit = std::exp(-mean);
            uint32_t k = 0;
            for (double p = uniform(); p > limit; p *= uniform()) ++k;
            return k;
        }
        // Large means: the normal approximation (Box-Muller), rounded.
        const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * std::numbers::pi * uniform());
        const double v = std::nearbyint(mean + std::sqrt(mean) * z);
        return v < 0 ? 0 : v > 65535 ? 65535 : static_cast<uint32_t>(v);
    }

private:
    double uniform() { return (static_cast<double>(rng_()) + 0.5) / 4294967296.0; }
    std::mt19937 rng_;
};

double radiusOf(int x, int y) {
    return std::hypot(x - kCentre, y - kCentre);
}

// Scattering vector (1/A) at r cells from the centre.
double qOf(double r) {
    const double twoTheta = std::atan(r * kCell / kDistance);
    return 4 * std::numbers::pi / kWavelength * std::sin(twoTheta / 2);
}

// Sphere form factor, averaged over a Gaussian spread of radii.
double sphereIntensity(double q) {
    constexpr double R = 150, spread = 0.05;
    double sum = 0, weights = 0;
    for (int k = -10; k <= 10; ++k) {
        const double r = R * (1 + spread * k / 4.0);
        const double w = std::exp(-0.5 * (k / 4.0) * (k / 4.0));
        const double v = r * r * r;
        const double qr = q * r;
        const double f = qr < 1e-6 ? 1 : 3 * (std::sin(qr) - qr * std::cos(qr)) / (qr * qr * qr);
        sum += w * v * v * f * f;
        weights += w * v * v;
    }
    return sum / weights;
}

// Detector efficiency: a gentle gradient, a ripple of the wire grid and one weak tube.
double efficiency(int x, int y) {
    return 1 + 0.05 * (x - kCentre) / kCentre + 0.04 * std::sin(2 * std::numbers::pi * x / 16.0) +
           0.03 * std::cos(2 * std::numbers::pi * y / 42.0) - (x == 97 ? 0.15 : 0.0);
}

// Share of the beam that passes the beam stop: 0 in its shadow, a short penumbra at the edge.
double pastBeamStop(double r) {
    return std::clamp((r - kBeamStop) / 0.6, 0.0, 1.0);
}

// Cell windows and the beam's tail: what the empty cell scatters, per monitor unit.
double cellScattering(double r) {
    return 6 + 2500 * std::exp(-(r / 3.5) * (r / 3.5)) + 60 / (1 + r * r / 25);
}

struct Measurement {
    const char* file;
    const char* sampleName; // 12 characters in the header
    const char* run;        // 6 characters
    double transmission, thickness;
    std::function<double(int x, int y)> rate; // counts per cell expected before the efficiency
    uint32_t seed;
};

void write(const std::string& folder, const Measurement& m) {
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
            const double mean = efficiency(x, y) * pastBeamStop(radiusOf(x, y)) * m.rate(x, y) + background;
            const uint32_t c = counts.poisson(mean);
            raw.counts[static_cast<size_t>((y - 1) * kSize + (x - 1))] = c; // file order: x runs fastest
            total += c;
        }
    }
    raw.header.totalSum = std::to_string(total);
    char trailer[160];
    std::snprintf(trailer, sizeof trailer,
                  "\r\nThickness Sample =%g\r\nTransmission =%g\r\nLambda (lecture) =%g\r\n", m.thickness,
                  m.transmission, kWavelength);
    raw.trailer = trailer;
    writeBinaryFile(folder + "/" + m.file, ornRawBytes(raw));
    std::printf("%s: %llu counts\n", m.file, static_cast<unsigned long long>(total));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_data <data folder>\n");
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "/sample";
    std::filesystem::create_directories(folder);

    constexpr double sphereScale = 52000, solventFlat = 9, waterFlat = 700;
    const double emptyT = 0.94, sampleT = 0.83, waterT = 0.52;
    const Measurement set[] = {
        {"KQsphere.dat", "spheres R150", "KQ0101", sampleT, 0.1,
         [=](int x, int y) {
             const double r = radiusOf(x, y);
             return sampleT * (sphereScale * sphereIntensity(qOf(r)) + solventFlat) +
                    sampleT * cellScattering(r);
         },
         101},
        {"KQempty_cell.dat", "empty cell", "KQ0102", emptyT, 0.1,
         [=](int x, int y) { return emptyT * cellScattering(radiusOf(x, y)); }, 102},
        {"KQwater.dat", "water", "KQ0103", waterT, 0.1,
         [=](int x, int y) { return waterT * (waterFlat + cellScattering(radiusOf(x, y))); }, 103},
        {"KQbackground.dat", "blocked beam", "KQ0104", 1, 0.1, [](int, int) { return 0.0; }, 104},
    };
    for (const Measurement& m : set) write(folder, m);
    return 0;
}
