#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "masking/sector_test.h"
#include "state/program_state.h"

namespace {

const float degrad2 = static_cast<float>(std::numbers::pi / 180);

sector::Record ring(int32_t outer, int32_t inner = 0) {
    return {0, 0, outer, inner, outer, inner};
}

sector::CellResult test(float dx, float dy, int32_t s, int32_t e, const sector::Record& rec,
                        bool qext = false, bool subpix = false, bool angle = false) {
    sector::Switches sw;
    sw.qext = qext;
    sw.subpix = subpix;
    sw.angleAbscissa = angle;
    return sector::testCell(dx, dy, s, e, rec, sw, degrad2);
}

} // namespace

TEST(SectorCellTest, CodesOfTheAngleAndRadiusTests) {
    struct Case {
        float dx, dy;
        int32_t s, e, outer, inner;
        bool qext;
        int16_t code;
        int16_t pixExt;
    };
    const Case cases[] = {
        // A sector through 0 degrees, given as 330..30 and as -30..30.
        {10, 0, 330, 30, 40, 0, false, 0, 0},
        {10, -2, 330, 30, 40, 0, false, 0, 0},
        {0, 10, 330, 30, 40, 0, false, 3, 0},
        {-10, 0, 330, 30, 40, 0, false, 3, 0},
        {10, -2, -30, 30, 40, 0, false, 0, 0},
        {0, 10, -30, 30, 40, 0, false, 2, 0},
        // The first quadrant only.
        {5, 5, 0, 90, 40, 0, false, 0, 0},
        {-5, 5, 0, 90, 40, 0, false, 1, 0},
        {5, -5, 0, 90, 40, 0, false, 1, 0},
        // Equal angles: the whole ring between the radii.
        {-5, 5, 0, 0, 40, 0, false, 0, 0},
        {5, -5, 120, 120, 40, 0, false, 0, 0},
        // Outer radius 20: on the circle inside, beyond it code 4; with Q extension up to 24, and only the
        // cells beyond 20 are extension cells.
        {20, 0, 0, 0, 20, 0, false, 0, 0},
        {20.1f, 0, 0, 0, 20, 0, false, 4, 0},
        {0, -20.1f, 0, 0, 20, 0, false, 4, 0},
        {10, 0, 0, 0, 20, 0, true, 0, 0},
        {20, 0, 0, 0, 20, 0, true, 0, 0},
        {21, 0, 0, 0, 20, 0, true, 0, 1},
        {0, 24, 0, 0, 20, 0, true, 0, 1},
        {24.1f, 0, 0, 0, 20, 0, true, 4, 0},
        // Inner radius 5: inside it code 5, or an extension cell with Q extension; 6 cells out is not one.
        {4.9f, 0, 0, 0, 20, 5, false, 5, 0},
        {5, 0, 0, 0, 20, 5, false, 0, 0},
        {4.9f, 0, 0, 0, 20, 5, true, 0, 1},
        {6, 0, 0, 0, 20, 5, true, 0, 0},
        {7, 0, 0, 0, 20, 5, true, 0, 0},
    };
    for (const Case& c : cases) {
        const sector::CellResult r = test(c.dx, c.dy, c.s, c.e, ring(c.outer, c.inner), c.qext);
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy << " " << c.s << ".." << c.e
                                        << " R " << c.outer << "/" << c.inner << " qext " << c.qext);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.inside, c.code == 0);
        EXPECT_EQ(r.pixExt, c.pixExt);
        if (c.code == 0) {
            EXPECT_FLOAT_EQ(r.radav, std::hypot(c.dx, c.dy));
            EXPECT_EQ(r.cellFrac, 1.0);
        } else {
            EXPECT_EQ(r.radav, 0.0f);
        }
    }
}

TEST(SectorCellTest, AnglesOfTheAxesAndTheCentreCell) {
    struct Case {
        float dx, dy, angle;
    };
    for (const Case c : {Case{7, 0, 0}, Case{0, 7, 90}, Case{-7, 0, 180}, Case{0, -7, 270}}) {
        const sector::CellResult r = test(c.dx, c.dy, 0, 360, ring(20), false, false, true);
        EXPECT_TRUE(r.inside);
        EXPECT_FLOAT_EQ(r.radav, c.angle) << c.dx << " " << c.dy; // the mean angle is the abscissa
        EXPECT_FLOAT_EQ(r.angav, 7);
    }
    // The centre cell is never inside (its angle is undefined) and computes nothing.
    const sector::CellResult centre = test(0, 0, 0, 360, ring(20));
    EXPECT_EQ(centre.code, 0);
    EXPECT_FALSE(centre.inside);
    EXPECT_TRUE(centre.centre);
}

TEST(SectorCellTest, SubPixelsSampleTheWholeCell) {
    // 25 points of 0.04 (single) summed in double.
    const sector::CellResult in = test(10, 3, 0, 0, ring(20), false, true);
    EXPECT_TRUE(in.inside);
    EXPECT_EQ(in.cellFrac, 25 * static_cast<double>(0.04f));
    // A cell whose middle lies inside but whose edge crosses the outer circle is left out.
    EXPECT_EQ(test(19.8f, 0, 0, 0, ring(20), false, true).code, 4);
    EXPECT_EQ(test(19.8f, 0, 0, 0, ring(20), false, false).code, 0);
    // The sub-cells are centred on the cell, 0.4 at most from its middle each way: a cell whose last
    // sub-cell centre lies 0.05 inside the outer circle is in, one whose lies 0.05 beyond it is out (a
    // grid shifted by one sub-cell reaches 0.6 or stops at 0.2).
    EXPECT_EQ(test(19.55f, 0, 0, 0, ring(20), false, true).code, 0);
    EXPECT_EQ(test(19.65f, 0, 0, 0, ring(20), false, true).code, 4);
    EXPECT_EQ(test(-19.55f, 0, 0, 0, ring(20), false, true).code, 0);
    EXPECT_EQ(test(-19.65f, 0, 0, 0, ring(20), false, true).code, 4);
    // The mean radius is that of the 25 sub-cell centres at -0.4, -0.2, 0, 0.2 and 0.4 each way.
    double mean = 0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) mean += std::hypot(10 + 0.2 * i, 3 + 0.2 * j) / 25;
    EXPECT_NEAR(in.radav, mean, 2e-5);
}

TEST(SectorCellTest, ACellAcrossTheZeroRayGetsTheMeanOfOneTurn) {
    // Its points lie at about 357.7..360 and 0..2.3 degrees: the mean is near 0, not near 180.
    for (const auto& [s, e] : {std::pair{330, 30}, std::pair{-30, 30}, std::pair{0, 0}}) {
        const sector::CellResult angle = test(10, 0, s, e, ring(20), false, true, true);
        ASSERT_TRUE(angle.inside) << s;
        EXPECT_TRUE(angle.radav < 0.01f || angle.radav > 359.99f) << s << " " << angle.radav;
        EXPECT_GE(angle.radav, 0.0f);
        EXPECT_LT(angle.radav, 360.0f);
        const sector::CellResult radius = test(10, 0, s, e, ring(20), false, true, false);
        EXPECT_TRUE(radius.angav < 0.01f || radius.angav > 359.99f) << radius.angav;
    }
    // A cell away from the ray keeps the plain mean of its points.
    const sector::CellResult plain = test(10, 5, 0, 90, ring(20), false, true, true);
    EXPECT_NEAR(plain.radav, std::atan2(5.0, 10.0) * 180 / std::numbers::pi, 0.05);
}

TEST(SectorCellTest, AnglesAlwaysPassOnlyForFullRings) {
    EXPECT_TRUE(sector::anglesAlwaysPass(0, 0));
    EXPECT_TRUE(sector::anglesAlwaysPass(0, 360));
    EXPECT_TRUE(sector::anglesAlwaysPass(200, 200));
    EXPECT_TRUE(sector::anglesAlwaysPass(-90, 270));
    EXPECT_FALSE(sector::anglesAlwaysPass(0, 359));
    EXPECT_FALSE(sector::anglesAlwaysPass(330, 30));
    EXPECT_FALSE(sector::anglesAlwaysPass(1, 360));
}

TEST(SectorCellTest, TheRoutineReadsTheFileCentreAndLeavesItsResults) {
    g = ProgramState{};
    g.Nbc = 4;
    g.degrad2 = degrad2;
    g.imask = 3;
    g.qext = g.subpix = "OFF";
    g.Centre(g.Nbc + 2) = 30.5f;      // data file 2, X
    g.Centre(g.Nbc + 2 + 20) = 40.0f; // Y
    g.sectorTab(0) = 0;
    g.sectorTab(1) = 90;
    g.sectorTab(2) = g.sectorTab(4) = 20;
    EXPECT_EQ(pixInSector(35, 44, 0, 90, 2), 0);
    EXPECT_EQ(g.jfich, 2);
    EXPECT_FLOAT_EQ(g.radav, std::hypot(4.5f, 4.0f));
    EXPECT_NEAR(g.angav, std::atan2(4.0, 4.5) * 180 / std::numbers::pi, 1e-4);
    EXPECT_EQ(g.cellFrac, 1.0);
    EXPECT_EQ(pixInSector(25, 44, 0, 90, 2), 1);
    EXPECT_EQ(g.radav, 0.0f);
}

TEST(MapLookupTest, EdgeIndexesReadTheBorderCells) {
    g = ProgramState{};
    const int nx = 4, ny = 3;
    for (int f = 1; f <= 2; ++f)
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y)
                g.SampleInt(((f - 1) * nx + x - 1) * ny + y) = f * 100.0f + x * 10 + y;
    struct Case {
        int16_t x, y, file;
        float value;
    };
    for (const Case c : {Case{2, 3, 1, 123}, Case{0, 2, 1, 112}, Case{5, 1, 1, 141}, Case{3, 0, 2, 231},
                         Case{3, 4, 2, 233}, Case{0, 0, 2, 211}, Case{5, 4, 2, 243}})
        EXPECT_EQ(AXYCOT(nx, ny, c.x, c.y, c.file), c.value) << c.x << " " << c.y << " " << c.file;
}

TEST(MapLookupTest, CellsConvertBetweenTheFirstAndSecondPanels) {
    g = ProgramState{};
    g.Nbc = 4;
    g.dc = 2;
    g.dc5(g.Nbc + 2) = 1;
    g.tr(1, 1) = 10;
    g.tr(1, 2) = 300;
    g.tr(4, 1) = 20;
    g.tr(4, 2) = 25;
    cellMapConv(50, 40, 0, 0, 2); // (50 x 2 - 300 + 10) / 1, (40 x 2 - 25 + 20) / 1
    EXPECT_EQ(g.ixconv, -190);
    EXPECT_EQ(g.iyconv, 75);
    cellMapConv(301, 41, 0, 0, 1); // (301 + 290) / 2 = 295.5 -> 296, (41 + 5) / 2 = 23
    EXPECT_EQ(g.ixconv, 296);
    EXPECT_EQ(g.iyconv, 23);
    cellMapConv(1, 2, 7, 8, 3);
    EXPECT_EQ(g.ixconv, 7);
    EXPECT_EQ(g.iyconv, 8);
    // Without a second panel the cell stays where it is.
    g.dc5(g.Nbc + 2) = 0;
    cellMapConv(50, 40, 0, 0, 2);
    EXPECT_EQ(g.ixconv, 50);
    EXPECT_EQ(g.iyconv, 40);
}
