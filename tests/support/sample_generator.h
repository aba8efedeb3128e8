#pragma once
// The synthetic measurements of the program directory: raw laboratory (ORN) files of a 128 x 128
// detector, 2-byte counts, drawn with Poisson noise from a fixed seed through our own sampler, so that
// every build writes the same bytes. Used by the sample set (tools/make_sample_data.cpp) and by the
// demonstration sets (demo_sets.h).

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace samples {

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
    uint32_t poisson(double mean);

private:
    double uniform() { return (static_cast<double>(rng_()) + 0.5) / 4294967296.0; }
    std::mt19937 rng_;
};

double radiusOf(int x, int y);
// Scattering vector (1/A) at r cells from the centre, at a sample-to-detector distance in mm.
double qOf(double r, double distance = kDistance);
// Detector efficiency: a gentle gradient, a ripple of the wire grid and one weak tube.
double efficiency(int x, int y);
// Share of the beam that passes the beam stop: 0 in its shadow, a short penumbra at the edge.
double pastBeamStop(double r);
// Cell windows and the beam's tail: what the empty cell scatters, per monitor unit.
double cellScattering(double r);

struct Measurement {
    std::string file;
    std::string sampleName; // 12 characters in the header
    std::string run;        // 6 characters
    double transmission, thickness;
    std::function<double(int x, int y)> rate; // counts per cell expected before the efficiency
    uint32_t seed;
};

// Writes folder/m.file; the total of its counts.
uint64_t write(const std::string& folder, const Measurement& m);

} // namespace samples
