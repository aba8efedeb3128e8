#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "masking/distributions.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

class DistribWeights : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.ninteg = 32;
    }
    // Row n after distribWeights with law `law` and width w on a function slot.
    void buildSlot(int16_t n, int16_t law, float w) {
        g.idistrib(n) = law;
        g.ipdistrib(n) = w;
        EXPECT_EQ(distribWeights(n), 0);
    }
    static double weightSum(int16_t n, int npts) {
        double s = 0;
        for (int i = 1; i <= npts; ++i) s += g.bdist(i, n);
        return s;
    }
    static float largestWeight(int16_t n, int npts) {
        float m = 0;
        for (int i = 1; i <= npts; ++i) m = std::max(m, g.bdist(i, n));
        return m;
    }
    static void expectSinglePoint(int16_t n, int upTo) {
        EXPECT_EQ(g.cdist(1, n), 1.0f);
        EXPECT_EQ(g.bdist(1, n), 1.0f);
        for (int i = 2; i <= upTo; ++i) {
            EXPECT_EQ(g.cdist(i, n), 0.0f) << i;
            EXPECT_EQ(g.bdist(i, n), 0.0f) << i;
        }
        EXPECT_EQ(g.bdistmax(n), 1.0f);
    }
};

// The density of each law up to a constant factor, written from its definition.
double density(int16_t law, double c, double w) {
    const double Z = 1 / w;
    switch (law) {
    case 1:
        return std::exp(-((c - 1) / w) * ((c - 1) / w) / (0.60057 * 0.60057));
    case 2:
        return std::pow(c, Z) * std::exp(-(Z + 1) * c);
    case 3:
        return std::exp(-0.5 * std::pow(std::log(c) / w, 2)) / c;
    case 4:
        return 1;
    case 5:
        return 1 - std::abs((c - 1) / w);
    case 6:
        return c < 1.5 ? c * c * std::pow(c + 3, -7.0 / 3) * std::pow(1.5 - c, -11.0 / 3) *
                             std::exp(-c / (1.5 - c))
                       : 0;
    case 7:
        return std::exp(-std::pow(c, w));
    case 8:
        return std::pow(c, -w);
    default:
        return 1;
    }
}

TEST_F(DistribWeights, GaussRowSpreadsAroundOneWithNormalisedWeights) {
    buildSlot(3, 1, -0.2f); // the absolute value of the width
    // c = 1 + w x, x from -2 to 1.875 in steps of 0.125; weight one half at x = +-0.5.
    EXPECT_FLOAT_EQ(g.cdist(1, 3), 1 - 0.2f * 2);
    EXPECT_EQ(g.cdist(17, 3), 1.0f);
    EXPECT_FLOAT_EQ(g.cdist(32, 3), 1 + 0.2f * 1.875f);
    EXPECT_NEAR(g.bdist(13, 3) / g.bdist(17, 3), 0.5, 1e-4);
    EXPECT_NEAR(g.bdist(21, 3) / g.bdist(17, 3), 0.5, 1e-4);
    EXPECT_NEAR(weightSum(3, 32), 1, 1e-6);
    EXPECT_EQ(g.bdistmax(3), g.bdist(17, 3));

    // testPinteg.txt: the heading, then weight, factor and number of each point.
    std::istringstream file(read("testPinteg.txt"));
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "    akdisp   ck\r");
    std::vector<std::string> lines;
    while (std::getline(file, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 32u);
    std::istringstream fields(lines[16]);
    double b = 0, c = 0;
    int i = 0;
    fields >> b >> c >> i;
    EXPECT_NEAR(b, g.bdist(17, 3), 1e-7);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(i, 17);
}

TEST_F(DistribWeights, EveryLawGivesItsGridAndItsNormalisedDensity) {
    const struct {
        int16_t law;
        float w;
        float firstC, lastC;   // factors of points 1 and 32
        std::vector<int> zero; // points without weight
    } cases[] = {
        {1, 0.1f, 0.8f, 1.1875f, {}},
        {1, 0.8f, -0.6f, 2.5f, {1, 2, 3, 4, 5, 6, 7}}, // factors <= 0 get no weight
        {2, 0.25f, 1.0f / 7, 32.0f / 7, {}},
        {3, 0.3f, 0.545f, 1.63f, {}},
        {4, 0.4f, 0.8f, 1.1875f, {}},
        {5, 0.4f, 0.6f, 1.375f, {1}}, // the triangle is 0 at its left end
        {6, 0.5f, 0.109375f, 1.5625f, {31, 32}},
        {7, 2.0f, -0.12f, 2.05f, {1, 2}},
        {8, 3.0f, -0.12f, 2.05f, {1, 2}},
        {9, 0.5f, 1.0f, 1.0f, {}}, // beyond the list: equal weights at factor 1
    };
    for (const auto& t : cases) {
        SCOPED_TRACE("law " + std::to_string(t.law) + " width " + std::to_string(t.w));
        buildSlot(2, t.law, t.w);
        EXPECT_NEAR(g.cdist(1, 2), t.firstC, 1e-6);
        EXPECT_NEAR(g.cdist(32, 2), t.lastC, 1e-6);
        EXPECT_NEAR(weightSum(2, 32), 1, 1e-6);
        EXPECT_EQ(g.bdistmax(2), largestWeight(2, 32));
        double norm = 0;
        for (int i = 1; i <= 32; ++i) {
            const double c = g.cdist(i, 2);
            if (c > 0) norm += density(t.law, c, t.w);
        }
        for (int i = 1; i <= 32; ++i) {
            const double c = g.cdist(i, 2);
            const bool zero = std::find(t.zero.begin(), t.zero.end(), i) != t.zero.end();
            const double want = zero ? 0.0 : density(t.law, c, t.w) / norm;
            EXPECT_NEAR(g.bdist(i, 2), want, zero ? 0.0 : 2e-6) << i;
        }
    }
}

TEST_F(DistribWeights, NoLawOrNoWeightGivesTheSinglePoint) {
    // Leftovers of an earlier row, past ninteg, stay.
    g.cdist(40, 4) = 7.0f;
    g.bdist(40, 4) = 0.5f;
    buildSlot(4, 1, 0.3f);
    buildSlot(4, 0, 0.3f);
    expectSinglePoint(4, 32);
    EXPECT_EQ(g.cdist(40, 4), 7.0f);

    // Log-normal of width 0: the whole weight on the point of factor 1 (point 14 of 32)...
    buildSlot(5, 3, 0.0f);
    EXPECT_EQ(g.cdist(14, 5), 1.0f);
    EXPECT_EQ(g.bdist(14, 5), 1.0f);
    EXPECT_NEAR(weightSum(5, 32), 1, 0);
    // ... and with an odd count no point has factor 1.
    g.ninteg = 31;
    buildSlot(5, 3, 0.0f);
    expectSinglePoint(5, 31);

    // Schultz-Zimm of width 0: the point of factor 1 (point 7 of 32), not an overflow.
    g.ninteg = 32;
    buildSlot(6, 2, 0.0f);
    EXPECT_EQ(g.cdist(7, 6), 1.0f);
    EXPECT_EQ(g.bdist(7, 6), 1.0f);
    EXPECT_NEAR(weightSum(6, 32), 1, 0);
    // Its grid needs more than 4 points.
    g.ninteg = 4;
    buildSlot(6, 2, 0.2f);
    expectSinglePoint(6, 4);
}

// Narrow Schultz-Zimm laws keep their spread: the row is the law's density on its grid, normalised, and
// over the points the models use (weight 0.001 and more) its factors spread as the law's, 1 / sqrt(Z + 1)
// with Z = 1 / width (about the square root of the width), within 2 %, down to a width of 0.001; the mean
// stays 1. The fixed grid's step of 1/7 alone would leave 0.001 one point and 0.002 or 0.005 three.
TEST_F(DistribWeights, NarrowSchultzZimmRowsKeepTheLawsSpread) {
    for (float w : {0.2f, 0.05f, 0.03f, 0.015f, 0.0102f, 0.008f, 0.005f, 0.002f, 0.001f}) {
        SCOPED_TRACE("width " + std::to_string(w));
        buildSlot(1, 2, w);
        // The gamma density of mean 1 and shape Z + 1, through lgamma, on the row's own factors.
        const double Z = 1 / static_cast<double>(w);
        std::vector<double> density(33);
        double norm = 0;
        for (int i = 1; i <= 32; ++i) {
            const double c = g.cdist(i, 1);
            density[i] =
                c > 0
                    ? std::exp((Z + 1) * std::log(Z + 1) + Z * std::log(c) - (Z + 1) * c - std::lgamma(Z + 1))
                    : 0;
            norm += density[i];
        }
        double used = 0, mean = 0;
        int points = 0;
        for (int i = 1; i <= 32; ++i) {
            EXPECT_NEAR(g.bdist(i, 1), density[i] / norm, 1e-6) << i;
            if (g.bdist(i, 1) < 0.001f) continue;
            ++points;
            used += g.bdist(i, 1);
            mean += g.bdist(i, 1) * g.cdist(i, 1);
        }
        mean /= used;
        double variance = 0;
        for (int i = 1; i <= 32; ++i)
            if (g.bdist(i, 1) >= 0.001f) variance += g.bdist(i, 1) * std::pow(g.cdist(i, 1) - mean, 2);
        const double spread = std::sqrt(variance / used), law = 1 / std::sqrt(Z + 1);
        EXPECT_NEAR(weightSum(1, 32), 1, 1e-6);
        EXPECT_GE(points, 5);
        EXPECT_NEAR(mean, 1, 0.01 * law);
        EXPECT_NEAR(spread, law, 0.02 * law);
    }
    // The step follows the spread only where the fixed grid cannot resolve it: wider laws keep the grid of
    // 1/7 from 1/7 to 32/7.
    for (float w : {0.05f, 0.5f}) {
        buildSlot(1, 2, w);
        EXPECT_NEAR(g.cdist(1, 1), 1.0f / 7, 1e-6) << w;
        EXPECT_NEAR(g.cdist(32, 1), 32.0f / 7, 1e-6) << w;
    }
}

TEST_F(DistribWeights, ResolutionRowsTakeTheirOwnLawsAndWidths) {
    // k resolution on: 15 Gauss points of width kresol / 100, whatever idistrib(10) says.
    g.idistrib(10) = 4;
    g.ikresol = 1;
    g.kresol = 10;
    g.npresol = 15;
    distribWeights(10);
    for (int i = 1; i <= 15; ++i) EXPECT_NEAR(g.cdist(i, 10), 1 + 0.1 * (i - 8.5) * 4 / 15, 1e-6) << i;
    EXPECT_NEAR(weightSum(10, 15), 1, 1e-6);
    EXPECT_NEAR(
        g.bdist(8, 10),
        density(1, g.cdist(8, 10), 0.1) /
            [] {
                double s = 0;
                for (int i = 1; i <= 15; ++i) s += density(1, g.cdist(i, 10), 0.1);
                return s;
            }(),
        1e-6);

    // Off: idistrib(10) over ninteg points with width 0: the square law puts every point at 1.
    g.ikresol = 0;
    distribWeights(10);
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(g.cdist(i, 10), 1.0f);
        EXPECT_FLOAT_EQ(g.bdist(i, 10), 1.0f / 32);
    }

    // Angular resolution on: its own law, width aresol.
    g.idistrib(11) = 1;
    g.iaresol = 1;
    g.aresol = 0.25f;
    distribWeights(11);
    EXPECT_FLOAT_EQ(g.cdist(1, 11), 0.5f);
    EXPECT_NEAR(weightSum(11, 32), 1, 1e-6);

    // Row 12 has no width of its own.
    g.idistrib(12) = 1;
    g.ipdistrib(12) = 0.4f;
    distribWeights(12);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(g.cdist(i, 12), 1.0f);
}

// Point counts the grids cannot use give the single point; large ones stay inside the table's rows.
TEST_F(DistribWeights, PointCountsOutsideTheGridsAreGuarded) {
    const struct {
        int16_t law, ninteg;
        bool single;
        int points; // rows written
    } cases[] = {
        {1, 0, true, 1},  {1, -5, true, 1},     {2, 3, true, 3},  {2, 4, true, 4},
        {2, 5, false, 5}, {1, 300, false, 256}, {8, 1, false, 1}, {2, 300, false, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("law " + std::to_string(c.law) + " points " + std::to_string(c.ninteg));
        g.ninteg = c.ninteg;
        buildSlot(7, c.law, 0.2f);
        if (c.single) {
            expectSinglePoint(7, c.points);
        } else {
            EXPECT_NEAR(weightSum(7, c.points), 1, 1e-5);
            EXPECT_EQ(g.bdistmax(7), largestWeight(7, c.points));
        }
        for (int i = 1; i <= c.points; ++i) {
            EXPECT_TRUE(std::isfinite(g.cdist(i, 7)) && std::isfinite(g.bdist(i, 7))) << i;
        }
    }
    // The k resolution without points: the single point over ninteg rows.
    g.ninteg = 32;
    g.ikresol = 1;
    g.kresol = 5;
    g.npresol = 0;
    distribWeights(10);
    expectSinglePoint(10, 32);
}

TEST(DistribRow, PointCountsAreKeptInsideTheTable) {
    const DistribRow many = distribRow(1, 1000, 0.1);
    EXPECT_EQ(many.npts, 256);
    double s = 0;
    for (int i = 0; i < many.npts; ++i) s += many.b[i];
    EXPECT_NEAR(s, 1, 1e-5);
    EXPECT_TRUE(distribRow(1, 0, 0.1).empty);
    EXPECT_TRUE(distribRow(-3, 32, 0.1).empty);
    const DistribRow one = distribRow(1, 1, 0.1);
    EXPECT_FALSE(one.empty);
    EXPECT_EQ(one.b[0], 1.0f);
}

} // namespace
