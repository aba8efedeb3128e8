/*
 * Checks smoothLowCounts on small maps built in the test, then PrepCorrSmooth, which smooths the
 * data files held in g. The expected values come from a 3 x 3 kernel with weights 4 for the pixel,
 * 2 for an edge neighbour and 1 for a corner neighbour, divided by 16. A pixel is to stay
 * unchanged if it lies above the threshold, on the border, next to a zero or near the excluded
 * centre.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/utilities.h"
#include "reduction/smoothing.h"
#include "state/program_state.h"

namespace {

// A map of 10 counts with errors sqrt(counts), column-major, column x = 1..nx, row y = 1..ny.
struct TestMap {
    int32_t nx, ny;
    std::vector<float> i, e;
    TestMap(int32_t nx_, int32_t ny_) : nx(nx_), ny(ny_), i(nx_ * ny_, 10), e(nx_ * ny_, std::sqrt(10.0f)) {}
    // Turns 1-based coordinates into a 0-based index: (4, 4) of a 7 x 7 map is 3 * 7 + 3 = 24.
    size_t at(int32_t x, int32_t y) const { return static_cast<size_t>(x - 1) * ny + (y - 1); }
    // Value and error change together, since the expected variances take each pixel's variance to
    // be its count.
    void set(int32_t x, int32_t y, float v) {
        i[at(x, y)] = v;
        e[at(x, y)] = std::sqrt(std::fabs(v));
    }
    void smooth(float threshold, const SmoothingExclusion& ex) {
        smoothLowCounts(i, e, nx, ny, threshold, ex);
    }
};

// Centre x and y, radius, and whether the region is a rectangle. No pixel of the test maps comes
// near this centre, so the exclusion plays no part.
const SmoothingExclusion kFar{-100, -100, 3, false};

TEST(SmoothLowCounts, LowPixelAmongTens) {
    TestMap m(7, 7);
    m.set(4, 4, 2);
    m.smooth(5, kFar);
    EXPECT_FLOAT_EQ(m.i[m.at(4, 4)], 8.0f); // (4 * 2 + 2 * 40 + 40) / 16
    // Variances add with the squared weights: (4/16)^2 * 2 = 2/16, (2/16)^2 * 40 = 40/64 and
    // (1/16)^2 * 40 = 40/256.
    EXPECT_NEAR(m.e[m.at(4, 4)], std::sqrt(2.0 / 16 + 40.0 / 64 + 40.0 / 256), 1e-6);
    EXPECT_NEAR(m.e[m.at(4, 4)], 0.9520, 1e-4);
    // The neighbours of the low pixel keep their 10: they are above the threshold themselves,
    // whatever lies beside them.
    for (int32_t x = 1; x <= 7; ++x)
        for (int32_t y = 1; y <= 7; ++y)
            if (x != 4 || y != 4) {
                EXPECT_EQ(m.i[m.at(x, y)], 10.0f) << x << "," << y;
            }
}

TEST(SmoothLowCounts, PixelsLeftAlone) {
    struct Case {
        std::string what;
        std::vector<std::pair<int32_t, int32_t>> low; // pixels set to 2 (the first is probed)
        std::vector<std::pair<int32_t, int32_t>> zero;
        float threshold;
        bool smoothed;
    };
    // The threshold itself still counts as low. One zero among the eight neighbours is enough to
    // prevent smoothing, and a border pixel lacks the full set of neighbours.
    const std::vector<Case> cases = {
        {"at the threshold", {{4, 4}}, {}, 2, true},
        {"above the threshold", {{4, 4}}, {}, 1, false},
        {"zero pixel", {}, {{4, 4}}, 5, false},
        {"zero edge neighbour", {{4, 4}}, {{4, 5}}, 5, false},
        {"zero corner neighbour", {{4, 4}}, {{3, 3}}, 5, false},
        {"first column", {{1, 4}}, {}, 5, false},
        {"last column", {{7, 4}}, {}, 5, false},
        {"first row", {{4, 1}}, {}, 5, false},
        {"last row", {{4, 7}}, {}, 5, false},
    };
    for (const Case& c : cases) {
        TestMap m(7, 7);
        for (const auto& [x, y] : c.low) m.set(x, y, 2);
        for (const auto& [x, y] : c.zero) m.set(x, y, 0);
        const TestMap before = m;
        m.smooth(c.threshold, kFar);
        if (c.smoothed) {
            EXPECT_NE(m.i, before.i) << c.what;
        } else {
            EXPECT_EQ(m.i, before.i) << c.what;
            EXPECT_EQ(m.e, before.e) << c.what;
        }
    }
}

TEST(SmoothLowCounts, BeamCatcherSurroundings) {
    // The low pixel is (6, 6) of an 11 x 11 map.
    struct Case {
        std::string what;
        SmoothingExclusion ex;
        bool smoothed;
    };
    // The disc excludes distances below radius + 1: with radius 3, dx 2.5 and dy 3.5 give 4.30,
    // outside 4, while dx 3 is inside. The rectangle of the same radius decides both the other way
    // round, as it reaches less far in x than in y.
    const std::vector<Case> cases = {
        {"disc, distance radBC + 1", {9, 6, 2, false}, true},
        {"disc, distance sqrt 5 < 3", {8, 7, 2, false}, false},
        {"rectangle, dx 2.5, dy 3.5", {8.5f, 9.5f, 3, true}, false},
        {"disc, dx 2.5, dy 3.5", {8.5f, 9.5f, 3, false}, true},
        {"rectangle, dx 3, dy 0", {9, 6, 3, true}, true},
        {"disc, dx 3, dy 0", {9, 6, 3, false}, false},
    };
    for (const Case& c : cases) {
        TestMap m(11, 11);
        m.set(6, 6, 2);
        m.smooth(5, c.ex);
        EXPECT_EQ(m.i[m.at(6, 6)], c.smoothed ? 8.0f : 2.0f) << c.what;
    }
}

TEST(SmoothLowCounts, AdjacentLowPixels) {
    // The second pixel's kernel sees the first one unsmoothed, its error sees the first one's new error.
    const double firstVar = 2.0 / 16 + 32.0 / 64 + 40.0 / 256;
    // firstVar is 0.78125 and replaces the first pixel's 2 among the edge neighbours, which makes
    // this about 0.7622.
    const double secondVar = 2.0 / 16 + (30 + firstVar) / 64 + 40.0 / 256;
    for (bool sideBySide : {true, false}) {
        TestMap m(7, 7);
        const int32_t x2 = sideBySide ? 5 : 4, y2 = sideBySide ? 4 : 5;
        m.set(4, 4, 2);
        m.set(x2, y2, 2);
        m.smooth(5, kFar);
        EXPECT_FLOAT_EQ(m.i[m.at(4, 4)], 7.0f) << sideBySide; // (8 + 2 * 32 + 40) / 16
        // If the kernel saw the first pixel already smoothed to 7, this would be (8 + 2 * 37 + 40)
        // / 16 = 7.625.
        EXPECT_FLOAT_EQ(m.i[m.at(x2, y2)], 7.0f) << sideBySide;
        EXPECT_FLOAT_EQ(m.e[m.at(4, 4)], static_cast<float>(std::sqrt(firstVar))) << sideBySide;
        EXPECT_FLOAT_EQ(m.e[m.at(x2, y2)], static_cast<float>(std::sqrt(secondVar))) << sideBySide;
    }
}

TEST(PrepCorrSmooth, EveryDataFileAroundTheFirstFilesCentre) {
    // Source 3 excludes the rectangle around the centre, other sources a disc of radius radBC + 1.
    for (int16_t source : {3, 10}) {
        // A fresh state for each source, as the smoothing overwrites SampleInt.
        g = ProgramState{};
        g.nx = g.ny = 11;
        g.ndlu = 2;
        g.idsource = source;
        g.tsmooth = 5;
        g.radBC = 3;
        // The centre x and y, set once and expected to serve both files. Pixel (6, 6) then lies
        // inside the rectangle but outside the disc of radius 4.
        g.geomPar(28) = 8.5f;
        g.geomPar(29) = 9.5f;
        for (int32_t i = 1; i <= 2 * 121; ++i) {
            g.SampleInt(i) = 10;
            g.SampleErr(i) = std::sqrt(10.0f);
        }
        for (int16_t k = 1; k <= 2; ++k) {
            g.SampleInt(pixelIndex(6, 6, k)) = 2; // dx 2.5, dy 3.5
            g.SampleInt(pixelIndex(2, 3, k)) = 2; // far
        }
        EXPECT_EQ(PrepCorrSmooth(), 0);
        for (int16_t k = 1; k <= 2; ++k) {
            EXPECT_EQ(g.SampleInt(pixelIndex(2, 3, k)), 8.0f) << source << " file " << k;
            EXPECT_EQ(g.SampleInt(pixelIndex(6, 6, k)), source == 3 ? 2.0f : 8.0f) << source << " file " << k;
        }
    }
}

} // namespace
