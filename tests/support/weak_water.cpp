/*
 * Builds detector files from a function giving each cell's count; the water's own function sorts
 * cells by their squared distance from the centre, then by column.
 */
#include "support/weak_water.h"

#include "support/orn_fixtures.h"

namespace weak_water {

namespace {

// Squared, to compare with 16 and 36 without a root: cell (64, 60) gives 0.25 + 20.25 = 20.5, in
// the shadow.
double radius2(int x, int y) {
    return (x - kCentre) * (x - kCentre) + (y - kCentre) * (y - kCentre);
}

} // namespace

bool underCatcher(int x, int y) {
    return radius2(x, y) <= 16;
}

bool inShadow(int x, int y) {
    return radius2(x, y) > 16 && radius2(x, y) <= 36;
}

uint32_t waterCounts(int x, int y) {
    if (underCatcher(x, y)) return 0;
    if (inShadow(x, y)) return kShadow;
    if (x == kWeakColumn) return kWeakTube;
    return kWater;
}

void writeSample(const std::string& path, const std::function<uint32_t(int x, int y)>& counts,
                 const std::string& monitor) {
    OrnRawFile raw;
    raw.header.monitorText = monitor;
    raw.counts.resize(kSize * kSize);
    // Cells count from 1: (1, 2) goes to index 128, the start of the second row.
    for (int y = 1; y <= kSize; ++y)
        for (int x = 1; x <= kSize; ++x)
            raw.counts[static_cast<size_t>((y - 1) * kSize + (x - 1))] = counts(x, y); // x runs fastest
    writeBinaryFile(path, ornRawBytes(raw));
}

void writeWater(const std::string& path) {
    writeSample(path, waterCounts);
}

} // namespace weak_water
