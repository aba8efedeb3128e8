#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/utilities.h"
#include "masking/removed_pixels.h"
#include "reduction/beam_catcher.h"
#include "state/program_state.h"

namespace {

using Pixels = std::vector<std::pair<int32_t, int32_t>>;

TEST(BeamCatcherPixels, DiscIncludesItsBorder) {
    const Pixels p = beamCatcherPixels(64, 64, 3, false, 128, 128);
    ASSERT_EQ(p.size(), 29u);
    EXPECT_EQ(std::set(p.begin(), p.end()).size(), 29u);
    for (const auto& [x, y] : p) EXPECT_LE((64 - x) * (64 - x) + (64 - y) * (64 - y), 9);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << "columns, then rows";
    EXPECT_EQ(p.front(), std::make_pair(61, 64)); // (61, 64) is on the border: 9 <= 9
}

TEST(BeamCatcherPixels, RectangleIsShiftedOneColumn) {
    for (int16_t source : {3, 10, 14}) EXPECT_TRUE(beamCatcherIsRectangle(source)) << source;
    for (int16_t source : {0, 1, 4, 9}) EXPECT_FALSE(beamCatcherIsRectangle(source)) << source;

    Pixels expected;
    for (int32_t x = 61; x <= 65; ++x)
        for (int32_t y = 61; y <= 67; ++y) expected.emplace_back(x, y);
    EXPECT_EQ(beamCatcherPixels(64, 64, 3, true, 128, 128), expected);
}

TEST(BeamCatcherPixels, WindowIsClippedToTheMap) {
    // A quarter disc is left at the corner; a centre beyond the map leaves nothing.
    const Pixels corner = beamCatcherPixels(1, 1, 3, false, 128, 128);
    EXPECT_EQ(corner.size(), 11u);
    for (const auto& [x, y] : corner) {
        EXPECT_GE(x, 1);
        EXPECT_GE(y, 1);
    }
    const Pixels farCorner = beamCatcherPixels(16, 8, 3, true, 16, 8);
    for (const auto& [x, y] : farCorner) {
        EXPECT_LE(x, 16);
        EXPECT_LE(y, 8);
    }
    EXPECT_EQ(farCorner.size(), 4u * 4u); // x 13..16, y 5..8
    EXPECT_TRUE(beamCatcherPixels(-20, 64, 3, false, 128, 128).empty());
}

TEST(BeamCatcherPixels, HalfWidthRoundsHalvesToEven) {
    const std::vector<std::pair<float, int32_t>> cases = {{2.5f, 4}, {3.5f, 6}, {3, 5}, {0, 2}};
    for (const auto& [radius, w] : cases) EXPECT_EQ(beamCatcherHalfWidth(radius), w) << radius;
}

class BeamCatcherMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        g.Nbc = 4;
        g.nx = g.ny = 128;
        g.ndlu = 2;
        g.radBC = 3;
        g.idsource = 1;
        setCentre(1, 64, 64);
        setCentre(2, 30, 100);
        for (int32_t i = 1; i <= 2 * 128 * 128; ++i) {
            g.SampleInt(i) = static_cast<float>(i);
            g.SampleErr(i) = 0.5f;
        }
    }
    static void setCentre(int k, float x, float y) {
        g.Centre(g.Nbc + k) = x;
        g.Centre(g.Nbc + k + 20) = y;
    }
};

TEST_F(BeamCatcherMaskTest, RemovesEachFilesDiscOnceAndARestoreKeepsIt) {
    const Array1<float> before = g.SampleInt;
    // A hole removed one pixel of the first disc already.
    const int32_t holed = pixelIndex(64, 63, 1);
    removePixel(holed);

    PrepCorrBeamCatcher();
    EXPECT_EQ(g.inxny, 128 * 128);
    ASSERT_EQ(g.nremoved, 1 + 28 + 29);
    for (int k = 1; k <= 2; ++k) {
        const int32_t xc = k == 1 ? 64 : 30, yc = k == 1 ? 64 : 100;
        for (const auto& [x, y] : beamCatcherPixels(xc, yc, 3, false, 128, 128)) {
            const int32_t i = pixelIndex(x, y, k);
            EXPECT_EQ(g.SampleInt(i), 0.0f) << i;
            EXPECT_EQ(g.removedMark(i), i);
            EXPECT_EQ(g.SampleErr(i), 0.5f) << "errors are kept";
        }
    }
    // The hole first, then the mask in sweep order (file by file, columns then rows), each with its
    // former value.
    EXPECT_EQ(g.iremoved(1), holed);
    for (int32_t n = 1; n <= g.nremoved; ++n) {
        if (n > 2) {
            EXPECT_LT(g.iremoved(n - 1), g.iremoved(n)) << n;
        }
        EXPECT_EQ(g.vremoved(n), before(g.iremoved(n))) << n;
    }

    // A second call finds every pixel recorded.
    PrepCorrBeamCatcher();
    EXPECT_EQ(g.nremoved, 58);

    // "Restore removed pixels" gives back what holes removed, not what lies under the beam catcher (the
    // hole's pixel inside the first disc included): the mask stays, listed, until the next correction.
    const int32_t other = pixelIndex(10, 10, 1);
    removePixel(other);
    resetRemovedPixels();
    EXPECT_EQ(g.nremoved, 58);
    int32_t masked = 0;
    for (int32_t i = 1; i <= 2 * 128 * 128; ++i) {
        if (g.removedMark(i) != 0) {
            ++masked;
            ASSERT_EQ(g.SampleInt(i), 0.0f) << i;
        } else {
            ASSERT_EQ(g.SampleInt(i), before(i)) << i;
        }
    }
    EXPECT_EQ(masked, 58);
    EXPECT_EQ(g.SampleInt(holed), 0.0f);
    EXPECT_EQ(g.SampleInt(other), before(other));
}

TEST_F(BeamCatcherMaskTest, RectangleSourcesAndTheSampleStackBound) {
    g.idsource = 3;
    g.ndlu = 1;
    PrepCorrBeamCatcher();
    EXPECT_EQ(g.nremoved, 35);
    EXPECT_EQ(g.SampleInt(pixelIndex(61, 61, 1)), 0.0f);
    EXPECT_EQ(g.SampleInt(pixelIndex(65, 67, 1)), 0.0f);
    EXPECT_NE(g.SampleInt(pixelIndex(66, 64, 1)), 0.0f);
    EXPECT_NE(g.SampleInt(pixelIndex(64, 68, 1)), 0.0f);

    // 1000 x 1000 cells: the second file's disc at column 700 lies beyond the 1,600,000 cells of the stack.
    g = ProgramState{};
    g.Nbc = 4;
    g.nx = g.ny = 1000;
    g.ndlu = 2;
    g.radBC = 3;
    setCentre(1, 700, 500);
    setCentre(2, 700, 500);
    g.SampleInt.fill(1);
    PrepCorrBeamCatcher();
    EXPECT_EQ(g.nremoved, 29);
    EXPECT_EQ(g.SampleInt(pixelIndex(700, 500, 1)), 0.0f);
}

// Line/column calibration.

Map2<float> mapOf(long nx, long ny, const std::vector<float>& columnMajor) {
    Map2<float> m(nx, ny);
    for (long i = 1; i <= m.size(); ++i) m.at(i) = columnMajor[i - 1];
    return m;
}

TEST(LineColumnCalibration, BandAveragesAndPseudoMatrix) {
    // Columns (8, 12), (10, 30), (2, 14): mean of the positive counts 12.67, band 6.33 .. 21.5, so 30
    // and 2 are out; calav = (8 + 12 + 10 + 14) / 4 = 11. Column means 10, 10, 14; row means 9, 13.
    const std::vector<float> counts = {8, 12, 10, 30, 2, 14};
    Map2<float> cal = mapOf(3, 2, counts);
    const Map2<float> bck = mapOf(3, 2, {1, 2, 3, 100, 100, 4});

    LineColumnResult r = lineColumnCalibration(cal, &bck, false);
    EXPECT_EQ(r.status, 0);
    EXPECT_FLOAT_EQ(r.calav, 11.0f);
    EXPECT_FLOAT_EQ(r.bckav, (1 + 2 + 3 + 4) / 4.0f);
    EXPECT_EQ(cal, mapOf(3, 2, counts)) << "cell by cell keeps the map";

    r = lineColumnCalibration(cal, nullptr, true);
    EXPECT_FLOAT_EQ(r.calav, 11.0f);
    EXPECT_EQ(r.bckav, 0.0f);
    const float colMean[] = {10, 10, 14}, rowMean[] = {9, 13};
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 2; ++y)
            EXPECT_FLOAT_EQ(cal(x, y), colMean[x - 1] * rowMean[y - 1] / 11.0f) << x << "," << y;
}

TEST(LineColumnCalibration, BandBoundsAndFailures) {
    // 2 is exactly half the mean 4: out of the band.
    Map2<float> cal = mapOf(2, 2, {2, 4, 4, 6});
    EXPECT_FLOAT_EQ(lineColumnCalibration(cal, nullptr, false).calav, 14.0f / 3);

    // No positive pixel; positive pixels of which none falls in the band.
    for (const std::vector<float>& counts :
         {std::vector<float>{0, 0, 0, 0}, std::vector<float>{0, -5, 1, 100}}) {
        Map2<float> m = mapOf(2, 2, counts);
        EXPECT_EQ(lineColumnCalibration(m, nullptr, true).status, 1);
        EXPECT_EQ(m, mapOf(2, 2, counts));
    }
}

TEST(PrepCorrLineColumn, UniformWaterAndTheCalibrationTypes) {
    g = ProgramState{};
    g.nx = 6;
    g.ny = 5;
    // 50 everywhere but column 3 and row 2, which hold no counts.
    g.CalInt.resize(6, 5, 50);
    for (int y = 1; y <= 5; ++y) g.CalInt(3, y) = 0;
    for (int x = 1; x <= 6; ++x) g.CalInt(x, 2) = 0;
    const Map2<float> water = g.CalInt;
    g.BckInt.resize(6, 5, 7);
    g.calav = g.bckav = -1;

    g.nnormt = 0;
    EXPECT_EQ(PrepCorrLineColumn(), 0);
    EXPECT_EQ(g.calav, -1.0f);

    g.nnormt = 1;
    EXPECT_EQ(PrepCorrLineColumn(), 0);
    EXPECT_EQ(g.calav, 50.0f);
    EXPECT_EQ(g.bckav, 0.0f) << "no background file named";
    EXPECT_EQ(g.CalInt, water);

    g.nnormt = 2;
    g.C_fn(3) = "bck.dat";
    EXPECT_EQ(PrepCorrLineColumn(), 0);
    EXPECT_EQ(g.bckav, 7.0f);
    EXPECT_EQ(g.CalInt, water) << "50 where column and row hold accepted pixels, 0 elsewhere";

    g.CalInt.fill(0);
    g.calav = 3;
    EXPECT_EQ(PrepCorrLineColumn(), 1);
    EXPECT_EQ(g.calav, 3.0f);
}

} // namespace
