// Writes a small measured set into <data folder>/sample: raw laboratory (ORN) files of a 128 x 128
// detector, 2-byte counts, as a treatment needs them:
//   KQsphere.dat      the sample: dilute spheres (radius 150 A, 5 % spread) in a cell, rings around the beam
//   KQempty_cell.dat  the empty cell (the reference)
//   KQwater.dat       water (the calibration): flat, so that it shows the detector's efficiency pattern
//   KQbackground.dat  blocked beam: electronic and room background
// Wavelength 6 A, distance 2000 mm, cells of 5 mm, beam centre (64.5, 64.5), beam stop of radius 4 cells:
// the values of datv/MKQWavDist.txt, datv/MKQcentre.txt and datv/MKQradBC.txt. The detector, the noise
// and the file layout are those of tests/support/sample_generator.h.
//
// Build with -DVRAQ_TOOLS=ON, then: make_sample_data <data folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/sample_generator.h"

namespace {

using namespace samples;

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
    for (const Measurement& m : set)
        std::printf("%s: %llu counts\n", m.file.c_str(), static_cast<unsigned long long>(write(folder, m)));
    return 0;
}
