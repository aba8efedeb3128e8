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
//
// and the sample batch of a day's runs in <data folder>/sample/batch: Berlin files of the empty beam,
// cadmium, water, the empty cell, a sample background and six sample runs with their transmission runs,
// and the acquisition command files series.sca and series.sct that list them (tests/support/batch_sample.h).
//
// Build with -DVRAQ_TOOLS=ON, then: make_sample_data <data folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/batch_sample.h"
#include "support/sample_generator.h"

using namespace samples;
using batchsample::sphereIntensity;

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
    if (!batchsample::write(folder + "/batch")) {
        std::fprintf(stderr, "make_sample_data: a file of the batch could not be written\n");
        return 1;
    }
    std::printf("batch: %zu files\n", batchsample::files().size());
    return 0;
}
