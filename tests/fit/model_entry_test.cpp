#include <gtest/gtest.h>

#include <cmath>

#include "fit/model_2d.h"
#include "fit/model_entry.h"
#include "fit/models_1d.h"
#include "masking/distributions.h"
#include "state/program_state.h"

namespace {

// A one-dimensional sphere plus background, the k-resolution row 10 built for 15 points of 5 %.
class ModelEntry : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        g.ninteg = 32;
        for (int row = 1; row <= 12; ++row) g.cdist(1, row) = g.bdist(1, row) = 1;
        g.idimfunc = 1;
        g.npbck = 1;
        g.parr(1) = 0.1;
        g.nfunc = 1;
        g.ityp(1) = 4;
        g.nptyp(1) = 2;
        g.parr(2) = 3;
        g.parr(3) = 0.05;
        g.MP = 3;
        const DistribRow row = distribRow(1, 15, 0.05);
        for (int i = 1; i <= 15; ++i) {
            g.cdist(i, 10) = row.c[i - 1];
            g.bdist(i, 10) = row.b[i - 1];
        }
        g.A1 = 0.07;
        g.jfich = 1;
    }
};

TEST_F(ModelEntry, WithoutKResolutionTheModelIsEvaluatedOnce) {
    g.npresol = 15;
    const double plain = model1DValue(g, 0.07, 1);
    EXPECT_EQ(pmodel(), plain);
    EXPECT_EQ(g.npresol, 1);
    EXPECT_EQ(g.resfac, 1.0);

    // Families other than 1 and 2 give nothing.
    g.idimfunc = 3;
    EXPECT_EQ(pmodel(), 0);
}

TEST_F(ModelEntry, KResolutionWeighsTheOneDimensionalValueByRowTen) {
    g.ikresol = 1;
    g.npresol = 15;
    const double plain = model1DValue(g, 0.07, 1);
    double weighted = 0;
    for (int i = 1; i <= 15; ++i) weighted += g.bdist(i, 10) * plain;
    const double v = pmodel();
    EXPECT_EQ(v, weighted);
    EXPECT_NEAR(v, plain, 1e-6 * plain); // the weights sum to 1 in single precision
    EXPECT_EQ(g.resfac, 1.0);
    EXPECT_EQ(g.npresol, 15);
    // The thread-safe form gives the same bits.
    EXPECT_EQ(pmodel1DAt(g, 0.07, 1), v);

    // No smearing while a component curve is drawn; none at all with no point.
    g.icompmod = 2;
    EXPECT_EQ(pmodel(), plain);
    EXPECT_EQ(pmodel1DAt(g, 0.07, 1), plain);
    g.icompmod = 0;
    g.npresol = 0;
    EXPECT_EQ(pmodel(), 0);
    EXPECT_EQ(kResolutionPoints(1, 900, 0), 256);
}

TEST_F(ModelEntry, TwoDimensionalValuesAreSmearedOverTheKFactorsInDoublePrecision) {
    // A centred 2-D gauss on a 1-file detector context.
    g.idimfunc = 2;
    g.ifonc = 200;
    g.Nbc = 4;
    g.ndlu = 1;
    g.Centre(5) = 10;
    g.Centre(25) = 12;
    g.Wav(5) = 6;
    g.Dist(5) = 2000;
    g.distRef = 1e6;
    g.ityp(1) = 1;
    g.nptyp(1) = 3;
    g.parr(2) = 5;
    g.parr(3) = 4;
    g.parr(4) = 6;
    g.MP = 4;
    g.A1 = 13;
    g.A2 = 15;
    g.jfcur = 1;
    g.ikresol = 1;
    g.npresol = 15;
    // The khi2 takes the values whole; the maps show each one rounded to a single float, as they always did.
    double want = 0, shown = 0;
    for (int i = 1; i <= 15; ++i) {
        const double v = model2d::model2DValue(g, 13, 15, 1, g.cdist(i, 10));
        want += g.bdist(i, 10) * v;
        shown += g.bdist(i, 10) * static_cast<double>(static_cast<float>(v));
    }
    EXPECT_EQ(pmodel(), want);
    EXPECT_EQ(g.resfac, 1.0);
    model2d::Setup setup;
    model2d::buildSetup(setup, g, 1);
    EXPECT_EQ(pmodel2DAt(setup, g, 15, 13, 15), want); // the khi2's thread-safe form
    EXPECT_EQ(pmodelMapValue(), shown);
    EXPECT_EQ(g.resfac, 1.0);
    EXPECT_NE(shown, want);
    // The smearing acts: the unsmeared value differs.
    g.ikresol = 0;
    EXPECT_NE(pmodel(), want);
}

TEST(AngularKernel, SevenBySevenExponentialWeightsOrOnePoint) {
    g = ProgramState{};
    g.widcmean(1) = g.widcmean(2) = 0.7;
    g.aresol = 0;
    g.iaresol = 0;
    EXPECT_EQ(pwidc(), 0);
    EXPECT_EQ(g.nwidc(1), 1);
    EXPECT_EQ(g.nwidc(2), 1);
    EXPECT_EQ(g.widc(1, 1), 1.0);
    EXPECT_EQ(g.widcmean(1), 0.7); // kept

    g.aresol = 0.5f;
    g.iaresol = 1;
    pwidc();
    EXPECT_EQ(g.nwidc(1), 7);
    EXPECT_EQ(g.nwidc(2), 7);
    int nonZero = 0;
    double sum = 0;
    for (int i = 1; i <= 7; ++i) {
        for (int j = 1; j <= 7; ++j) {
            const double w = g.widc(i, j);
            sum += w;
            if (w > 0) ++nonZero;
            if (i == 1 || j == 1) {
                EXPECT_EQ(w, 0) << i << " " << j;
            } else {
                // Weights fall with the distance from (4.5, 4.5).
                const double fall = std::hypot(i - 4.5, j - 4.5) - std::hypot(0.5, 0.5);
                if (w > 0) {
                    EXPECT_NEAR(w / g.widc(4, 4), std::exp(-fall / 1.5), 1e-6);
                }
            }
        }
    }
    EXPECT_EQ(nonZero, 32);
    EXPECT_NEAR(sum, 1, 1e-14);
    EXPECT_NEAR(g.widcmean(1), 0.2914, 1e-4);
    EXPECT_EQ(g.widcmean(1), g.widcmean(2));

    // Without the exponential switch every weight is equal.
    g.iaresol = 0;
    pwidc();
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j) EXPECT_NEAR(g.widc(i, j), 1.0 / 49, 1e-15);
    EXPECT_NEAR(g.widcmean(1), 12.5 / 49, 1e-15);
}

} // namespace
