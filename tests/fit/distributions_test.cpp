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
    switch (law) {
    case 1:
        return std::exp(-((c - 1) / w) * ((c - 1) / w) / (0.60057 * 0.60057));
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

    // Schultz-Zimm and log-normal laws of width 0: the single point, whatever the point count.
    for (const int16_t law : {2, 3}) {
        for (const int16_t n : {32, 31, 4}) {
            g.ninteg = n;
            buildSlot(5, law, 0.0f);
            expectSinglePoint(5, n);
            EXPECT_EQ(g.npdist(5), 1);
        }
    }
}

// The Schultz-Zimm and log-normal rows sample their law on an even grid in ln c through c = 1, as long
// as the width needs: from widths of 0.001 to 0.5 their weights (all of them, the models leave none out)
// give the law's moments, and they fade to nothing at both ends. A Schultz-Zimm law spreads c about its
// mean 1 by 1 / sqrt(Z + 1), Z = 1 / width; a log-normal one spreads ln c about 0 by the width. The point
// count does not depend on ninteg.
TEST_F(DistribWeights, SchultzZimmAndLogNormalRowsHoldTheLawsMoments) {
    for (const int16_t law : {2, 3}) {
        for (const float w : {0.001f, 0.01f, 0.05f, 0.2f, 0.5f}) {
            SCOPED_TRACE("law " + std::to_string(law) + " width " + std::to_string(w));
            g.ninteg = 32;
            buildSlot(1, law, w);
            const int n = g.npdist(1);
            ASSERT_GE(n, 9);
            ASSERT_LE(n, 256);
            EXPECT_EQ(distribReading(g, 1).points, n);
            EXPECT_EQ(distribReading(g, 1).cut, 0.0f);
            EXPECT_NEAR(weightSum(1, n), 1, 1e-6);
            EXPECT_EQ(g.bdistmax(1), largestWeight(1, n));
            const double step = std::log(g.cdist(2, 1) / g.cdist(1, 1));
            bool throughOne = false;
            double mean = 0, meanLog = 0;
            for (int i = 1; i <= n; ++i) {
                if (i > 1) {
                    EXPECT_NEAR(std::log(g.cdist(i, 1) / g.cdist(i - 1, 1)), step, 1e-6) << i;
                }
                throughOne |= g.cdist(i, 1) == 1.0f;
                mean += g.bdist(i, 1) * g.cdist(i, 1);
                meanLog += g.bdist(i, 1) * std::log(g.cdist(i, 1));
            }
            EXPECT_TRUE(throughOne);
            double variance = 0, varianceLog = 0;
            for (int i = 1; i <= n; ++i) {
                variance += g.bdist(i, 1) * std::pow(g.cdist(i, 1) - mean, 2);
                varianceLog += g.bdist(i, 1) * std::pow(std::log(g.cdist(i, 1)) - meanLog, 2);
            }
            if (law == 2) {
                const double spread = 1 / std::sqrt(1 / static_cast<double>(w) + 1);
                EXPECT_NEAR(mean, 1, 1e-3 * spread);
                EXPECT_NEAR(std::sqrt(variance), spread, 1e-3 * spread);
            } else {
                EXPECT_NEAR(meanLog, 0, 1e-3 * w);
                EXPECT_NEAR(std::sqrt(varianceLog), w, 1e-3 * w);
            }
            EXPECT_LT(g.bdist(1, 1), 1e-3 * g.bdistmax(1));
            EXPECT_LT(g.bdist(n, 1), 1e-3 * g.bdistmax(1));

            // The same row with any ninteg.
            const std::vector<float> c(&g.cdist(1, 1), &g.cdist(1, 1) + n),
                b(&g.bdist(1, 1), &g.bdist(1, 1) + n);
            g.ninteg = 4;
            buildSlot(1, law, w);
            ASSERT_EQ(g.npdist(1), n);
            for (int i = 1; i <= n; ++i) {
                EXPECT_EQ(g.cdist(i, 1), c[i - 1]) << i;
                EXPECT_EQ(g.bdist(i, 1), b[i - 1]) << i;
            }
        }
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
        {1, 0, true, 1}, {1, -5, true, 1}, {1, 300, false, 256}, {8, 1, false, 1}, {5, 300, false, 256},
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
