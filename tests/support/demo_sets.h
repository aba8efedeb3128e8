#pragma once
// The demonstrations: synthetic measurements made by the sample generator (sample_generator.h) and, for
// each of the eight, a treatment in the history-file format with its explanation files. Written by
// tools/make_demo_data.cpp into data/; the tests check that data/ holds what this writes.

#include <string>
#include <vector>

namespace demos {

constexpr int kCount = 8;

// What one demonstration uses: its measurement files (under demo/), its treatment (datv/demo<n>.txt) and
// its explanation files (datv/demo<n>_<k>.txt), all relative to the data folder.
struct Files {
    std::vector<std::string> measurements, texts;
    std::string treatment;
};
Files filesOf(int demo);

// Writes the measurements into <dataFolder>/demo and the treatments and explanations into
// <dataFolder>/datv; false when a file could not be written.
bool writeMeasurements(const std::string& dataFolder);
bool writeTreatments(const std::string& dataFolder);

} // namespace demos
