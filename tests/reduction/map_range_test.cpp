/*
 * Checks the scale dc5 and the intensity limits that PrepCorrScale leaves in the global state g,
 * then the texts of map_range::rangeTexts and the kernel map_range::mapRange on its own. The
 * fixture's scale and limit cases write wavelengths, distances or pixels into g, call
 * PrepCorrScale(0, 0) and read the results back from g, so each starts from a fresh state. The
 * kernel test does without g and compares mapRange with a scan written out in the test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/utilities.h"
#include "reduction/map_range.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"

namespace {

// Two data files of 3 x 2 pixels, at the wavelength 6 and the distance 1000 unless a case changes them.
class MapRange : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        g.Nbc = 4;
        g.nx = 3;
        g.ny = 2;
        g.ndlu = 2;
        g.dc = 4;
        // With Nbc = 4 the data files 1 and 2 own the entries 5 and 6 of the per-file arrays.
        for (int s = 5; s <= 6; ++s) {
            g.Wav(s) = 6;
            g.Dist(s) = 1000;
        }
    }
    static void set(int x, int y, int k, float v) { g.SampleInt(pixelIndex(x, y, k)) = v; }
};

TEST_F(MapRange, PanelScales) {
    struct Case {
        std::string name;
        float wav2, dist2, wav1, dist1;
        float dc5_1, dc5_2;
    };
    // File 2 gets dc * (wav1 * dist1) / (wav2 * dist2): 4 * 6000 / 12000 = 2 at twice the
    // distance, 4 * 6000 / 3000 = 8 at half the wavelength. A zero among the four leaves it at dc
    // = 4, and file 1 has dc in each case.
    const Case cases[] = {
        {"twice the distance", 6, 2000, 6, 1000, 4, 2},
        {"half the wavelength", 3, 1000, 6, 1000, 4, 8},
        {"zero wavelength of file 2", 0, 1000, 6, 1000, 4, 4},
        {"zero distance of file 2", 6, 0, 6, 1000, 4, 4},
        {"zero distance of file 1", 6, 2000, 6, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        g.Wav(5) = c.wav1;
        g.Dist(5) = c.dist1;
        g.Wav(6) = c.wav2;
        g.Dist(6) = c.dist2;
        EXPECT_EQ(PrepCorrScale(0, 0), 0);
        EXPECT_EQ(g.dc5(5), c.dc5_1) << c.name;
        EXPECT_EQ(g.dc5(6), c.dc5_2) << c.name;
    }
}

TEST_F(MapRange, LimitsAndThePositionOfTheMaximum) {
    struct Case {
        std::string name;
        std::vector<std::tuple<int, int, int, float>> pixels; // x, y, file, value; the rest 0
        float Imax, Imin;
        int16_t ixMax, iyMax;
    };
    // Among equal maxima the last in storage order wins: the row runs fastest, then the column,
    // then the file. So (3, 1) beats (2, 2), and (1, 1) of file 2 beats (3, 2) of file 1.
    const std::vector<Case> cases = {
        {"later row wins a tie", {{2, 1, 1, 5}, {2, 2, 1, 5}, {1, 1, 1, 2}}, 5, 2, 2, 2},
        {"later column wins a tie", {{2, 2, 1, 5}, {3, 1, 1, 5}, {1, 1, 1, -1}}, 5, -1, 3, 1},
        {"later file wins a tie", {{3, 2, 1, 5}, {1, 1, 2, 5}}, 5, 5, 1, 1},
        {"zeros are skipped: all negative",
         {{1, 2, 1, -3}, {3, 1, 2, -0.5f}, {2, 2, 2, -7}},
         -0.5f,
         -7,
         3,
         1},
        {"all zero: the starting limits, position kept", {}, -1e10f, 1e11f, 9, 9},
    };
    for (const Case& c : cases) {
        SetUp();
        // 9 lies outside the 3 x 2 map, so finding it afterwards shows that no position was
        // stored.
        g.ixMax = g.iyMax = 9;
        for (const auto& [x, y, k, v] : c.pixels) set(x, y, k, v);
        PrepCorrScale(0, 0);
        EXPECT_EQ(g.Imax, c.Imax) << c.name;
        EXPECT_EQ(g.Imin, c.Imin) << c.name;
        EXPECT_EQ(g.ixMax, c.ixMax) << c.name;
        EXPECT_EQ(g.iyMax, c.iyMax) << c.name;
    }
}

TEST_F(MapRange, OnlyTheLoadedFilesCount) {
    g.ndlu = 1;
    set(1, 1, 1, 2);
    set(1, 1, 2, 50); // beyond the loaded files
    PrepCorrScale(0, 0);
    EXPECT_EQ(g.Imax, 2);
    // File 2 has a wavelength and a distance that would give 4, so the 0 shows that the scales
    // stop at ndlu too.
    EXPECT_EQ(g.dc5(6), 0);
}

TEST_F(MapRange, TextsOfTheWorkspace) {
    // With 0 as the fifth argument the texts show the third and fourth arguments; with 3, as
    // below, they show the last two.
    const auto t = map_range::rangeTexts(12, 7, 1234.5f, -1e10f, 0, 3, -3);
    EXPECT_EQ(t.LXmax, "x=12");
    EXPECT_EQ(t.LYMax, "y=7");
    EXPECT_EQ(t.Tamax2, "1234.5");
    EXPECT_EQ(t.Tamin, "-1E+10");
    const auto d = map_range::rangeTexts(12, 7, 1234.5f, 0.25f, 3, 0.5f, -0.75f);
    EXPECT_EQ(d.Tamax2, "0.5");
    EXPECT_EQ(d.Tamin, "-0.75");
}

// Maps of many ties and zeros, of every length around the vector width, some values not numbers,
// infinite or at the first limits: the kernel agrees with a plain scan, with 8 lanes and without.
TEST(MapRangeKernel, AgreesWithAPlainScan) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> valueSets = {
        {0, 0, 3, 7, 7, -2, -9},
        {0, -0.0f, -2, -9, -1e10f, -3e10f, 7, std::nanf("")},
        {0, 3, inf, -inf, 2e11f, std::nanf(""), -0.0f},
        {0, -1e10f, -3e10f, std::nanf("")},
    };
    for (const bool wide : {false, true}) {
        wide_vectors::allow(wide);
        // Seeded anew for each setting, so both passes scan the same maps.
        std::mt19937 rng(3);
        for (const std::vector<float>& values : valueSets) {
            for (int round = 0; round < 300; ++round) { // a different map size each round
                const int32_t nx = 1 + static_cast<int32_t>(rng() % 12),
                              ny = 1 + static_cast<int32_t>(rng() % 6),
                              files = 1 + static_cast<int32_t>(rng() % 3);
                std::vector<float> v(static_cast<size_t>(nx * ny * files));
                for (float& a : v) a = values[rng() % values.size()];
                map_range::MapRange expected;
                // An index past the end stands for "no maximum found".
                size_t at = v.size();
                for (size_t i = 0; i < v.size(); ++i) {
                    // Skips -0.0f too, which compares equal to 0, but not a NaN.
                    if (v[i] == 0) continue;
                    // A NaN fails this comparison and, as the second argument of std::min below,
                    // leaves Imin alone. With >= the last of equal values wins, and a value equal
                    // to the starting maximum still counts as found.
                    if (v[i] >= expected.Imax) {
                        expected.Imax = v[i];
                        at = i;
                    }
                    expected.Imin = std::min(expected.Imin, v[i]);
                }
                const auto r = map_range::mapRange(v, nx, ny);
                const std::string what = std::to_string(nx) + " x " + std::to_string(ny) + " x " +
                                         std::to_string(files) + (wide ? ", 8 lanes" : "");
                EXPECT_EQ(std::bit_cast<uint32_t>(r.Imax), std::bit_cast<uint32_t>(expected.Imax)) << what;
                EXPECT_EQ(std::bit_cast<uint32_t>(r.Imin), std::bit_cast<uint32_t>(expected.Imin)) << what;
                ASSERT_EQ(r.found, at < v.size()) << what;
                if (r.found) {
                    // Example for nx = 3, ny = 2: at = 9 is 3 within its file, so column 3 / 2 + 1
                    // = 2 and row 9 % 2 + 1 = 2.
                    EXPECT_EQ(r.ixMax, static_cast<int16_t>(at % (nx * ny) / ny + 1)) << what;
                    EXPECT_EQ(r.iyMax, static_cast<int16_t>(at % ny + 1)) << what;
                }
            }
        }
    }
    wide_vectors::allow(true);
}

} // namespace
