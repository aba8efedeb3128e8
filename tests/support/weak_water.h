#pragma once
// A water (calibration) file whose weak cells lie outside the beam catcher, and flat samples to correct
// with it: raw laboratory (ORN) files of a 128 x 128 detector around the centre (64.5, 64.5) and the
// catcher of radius 4 that the program directory's context files give. Counts are exact (no noise), so
// that the corrected cells follow from the calibration's rule by hand.

#include <cstdint>
#include <functional>
#include <string>

namespace weak_water {

constexpr int kSize = 128;
constexpr double kCentre = 64.5;
constexpr uint32_t kWater = 1000;   // a cell of the water's flat part
constexpr uint32_t kWeakTube = 100; // the weak tube: one column at 10 %
constexpr uint32_t kShadow = 50;    // the beam stop's shadow, just outside the catcher: 5 %
constexpr int kWeakColumn = 100;

// Under the catcher of radius 4 (the data's mask takes these cells; the water counts 0 there).
bool underCatcher(int x, int y);
// The shadow: more than 4 and at most 6 cells from the centre.
bool inShadow(int x, int y);
uint32_t waterCounts(int x, int y);

// Writes the water file.
void writeWater(const std::string& path);
// Writes a sample file of `counts(x, y)` per cell, with its monitor (8 characters at most).
void writeSample(const std::string& path, const std::function<uint32_t(int x, int y)>& counts,
                 const std::string& monitor = "  150000");

} // namespace weak_water
