#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/utilities.h"
#include "reduction/correction.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// Maps of 2 x 2 pixels; every data file holds the counts {100, 0, 25, 400} in buffer order, that is
// (1,1) = 100, (1,2) = 0, (2,1) = 25, (2,2) = 400, with the errors sqrt(counts).
class Correction : public ProgramDirTest {
protected:
    // Tests also call this directly to start a new case. It does not set the role maps, the
    // cadmium constants or the calibration averages, so the case loops count on the base call for
    // a state without them; a role left over from one case would change the expected numbers of
    // the next.
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.idebug = 1;
        g.Nbc = 4;
        g.nx = g.ny = 2;
        g.ndlu = 1;
        g.imult = 2;
        g.inormMonit = 1;
        g.idsource = 1;
        g.calibrmark = "RRRRRRRRRR";
        g.Fw = 1;
        g.dc = 1;
        // Data file k uses context slot 4 + k, because slots 1 to 3 belong to the reference, the
        // calibration and the background. File 1 is therefore slot 5 and file 2 slot 6 in the
        // tests below.
        for (int k = 1; k <= 16; ++k) {
            context(4 + k, 1000);
            g.Wav(4 + k) = 6;
            for (int p = 0; p < 4; ++p) {
                // The maps lie one after another in a single buffer counted from 1, four cells to
                // a file: file 1 has cells 1 to 4, file 2 cells 5 to 8, file 3 cells 9 to 12.
                g.SampleInt((k - 1) * 4 + p + 1) = counts[p];
                g.SampleErr((k - 1) * 4 + p + 1) = std::sqrt(counts[p]);
            }
        }
    }
    static constexpr float counts[4] = {100, 0, 25, 400};

    // Sets the four quantities that make up a slot's factor, transmission x monitor x thickness /
    // distance^2. With the defaults and a monitor of 1000 the factor is 1 x 1000 x 1 / 1000^2 =
    // 0.001, the same for data and roles, so a case that changes one quantity changes the ratio of
    // factors by just that much.
    static void context(int slot, float monit, float trans = 1, float thick = 1, float dist = 1000) {
        g.Monit(slot) = monit;
        g.Trans(slot) = trans;
        g.Thick(slot) = thick;
        g.Dist(slot) = dist;
    }
    // A role file of slot 1, 2 or 3 with the context of the data and the given map.
    static void role(int slot, std::vector<float> values) {
        // Any slot other than 1 or 2 selects the background map. The call to context at the end
        // resets the slot's factor, so a test must change Monit, Trans, Thick or Dist of a role
        // after calling role, not before.
        Map2<float>& map = slot == 1 ? g.RefInt : slot == 2 ? g.CalInt : g.BckInt;
        map.resize(2, 2);
        for (long i = 1; i <= 4; ++i) map.at(i) = values[i - 1];
        context(slot, 1000);
    }
    // Reads the shared buffer, so it gives the count as read before DVRRECA and the corrected
    // intensity after it.
    static float I(int x, int y, int k = 1) { return g.SampleInt(pixelIndex(x, y, k)); }
    static float E(int x, int y, int k = 1) { return g.SampleErr(pixelIndex(x, y, k)); }
    // Assumes 2 x 2 maps and takes the number of files from g.ndlu as the correction left it. Maps
    // of another size need their own loop, as in the test with 16 x 16 cells.
    static void expectFiniteMaps() {
        for (long i = 1; i <= g.ndlu * 4; ++i) {
            EXPECT_TRUE(std::isfinite(g.SampleInt(i))) << i;
            EXPECT_TRUE(std::isfinite(g.SampleErr(i))) << i;
        }
    }
};

// Expected intensity and error of pixel (x, y) in data file k, compared after the correction.
struct PixelExpect {
    int x, y, k;
    float I, E;
};

// Each row changes the fresh state in its setup and lists only the pixels that tell something
// about the rule it names. Pixel (1,2), with 0 counts, recurs because it takes its own path:
// nothing is subtracted from it, and its error becomes 1e-10 instead of 0 unless a counting offset
// or a reference gives it one.
TEST_F(Correction, PixelCases) {
    const float s2000 = std::sqrt(2000.0f);
    struct Case {
        std::string name;
        std::function<void()> setup;
        std::vector<PixelExpect> expect;
    };
    const std::vector<Case> cases = {
        {"one file, no roles",
         [] { g.Fw = 2; },
         {{1, 1, 1, 200, 20}, {2, 2, 1, 800, 40}, {1, 2, 1, 0, 1e-10f}}},
        {"cadmium 0.5 at monitor 1000, data monitor 2000",
         [] {
             // The cadmium level is 0.5 x 2000 / 1000 = 1, so 100 becomes 99 and 25 becomes 24.
             // The errors stay the roots of the counts before the subtraction, 10 and 5.
             g.CadAv = 0.5f;
             g.CadMon = 1000;
             g.Monit(5) = 2000;
         },
         {{1, 1, 1, 99, 10}, {2, 1, 1, 24, 5}, {1, 2, 1, 0, 1e-10f}}},
        {"cadmium needs both constants",
         [] {
             // With no cadmium monitor given there is no level to scale, and the 100 counts stay
             // as they are.
             g.CadAv = 0.5f;
             g.Monit(5) = 2000;
         },
         {{1, 1, 1, 100, 10}}},
        {"source id 4: counting offset",
         [] {
             // For this source the error is the root of the counts plus 2000, times the water
             // factor: 2 x sqrt(0 + 2000) for the empty pixel and 2 x sqrt(100 + 2000) for (1,1).
             // The offset enters the error only; the intensity is still 2 x 100 = 200.
             g.idsource = 4;
             g.Fw = 2;
         },
         {{1, 2, 1, 0, 2 * s2000}, {1, 1, 1, 200, 2 * std::sqrt(2100.0f)}}},
        {"corrected data keep their errors; none means no measurement",
         [] {
             // The C marks make the correction keep the errors as read. Pixel (2,1) keeps its 3
             // instead of sqrt(25) = 5, and the error 0 of (1,1) discards its 100 counts.
             g.idsource = 3;
             g.calibrmark = "CCCCCCCCCC";
             g.SampleErr(pixelIndex(1, 1, 1)) = 0;
             g.SampleErr(pixelIndex(2, 1, 1)) = 3;
         },
         {{1, 1, 1, 0, 1e-10f}, {2, 1, 1, 25, 3}}},
        {"raw counts of the same source: counting errors",
         [] {
             // Same source as the case above but with the R marks of SetUp: the error 0 is ignored
             // and replaced by sqrt(100) = 10.
             g.idsource = 3;
             g.SampleErr(pixelIndex(1, 1, 1)) = 0;
         },
         {{1, 1, 1, 100, 10}}},
        {"negative transmission inverts",
         [] { g.Trans(5) = -0.5f; },
         {{1, 1, 1, -100, 10}, {2, 2, 1, -400, 20}}},
        {"zero transmission and thickness stand for 1",
         [] {
             // File 2 counts with transmission 1 and thickness 1, so its factor is twice that of
             // file 1. It is scaled by 0.5 / 1, which takes 100 to 50 and the error 10 to 5.
             g.ndlu = 2;
             g.Trans(5) = 0.5f;
             g.Trans(6) = g.Thick(6) = 0;
         },
         {{1, 1, 2, 50, 5}}},
        {"a reference of transmission 0 is absent",
         [] {
             // The order matters: role sets the transmission to 1, and only the 0 written after it
             // makes the reference count as absent. Otherwise (1,1) would come out as 100 - 40 =
             // 60.
             role(1, {40, 40, 40, 40});
             g.Trans(1) = 0;
         },
         {{1, 1, 1, 100, 10}}},
        {"calibration without background",
         [] {
             // The efficiency is the water count over the average: 200 / 100 = 2 at (2,1), which
             // gives 25 / 2 x Fw = 25. Its error adds the data's 5 / 2 and the water's 0.1 x 25 /
             // sqrt(200), then takes the factor 2, about 5.35 in all. The failed pixel gets
             // intensity 0 and the water factor itself, 2, as its error.
             role(2, {40, 200, 200, 200}); // threshold 50: (1,1) fails
             g.calav = 100;
             g.calThresh = 0.5f;
             g.calErrFactor = 0.1f;
             g.Fw = 2;
         },
         {{1, 1, 1, 0, 2}, {2, 1, 1, 25, 2 * (2.5f + 0.1f * 25 / std::sqrt(200.0f))}, {1, 2, 1, 0, 1e-10f}}},
        {"without background, mode 2: the error of a failed pixel is Fw / M1",
         [] {
             // In mode 2 the result is divided by the first monitor, and so is the error of the
             // failed pixel: 2 / 1000 = 0.002.
             role(2, {40, 200, 200, 200});
             g.calav = 100;
             g.calThresh = 0.5f;
             g.inormMonit = 2;
             g.Fw = 2;
         },
         {{1, 1, 1, 0, 0.002f}}},
        {"calibration with background",
         [] {
             // The net average is 100 - 10 = 90, so the efficiency at (2,1) is (200 - 20) / 90 = 2
             // and 25 becomes 12.5. Pixel (2,2) is above the threshold of 50 but has a negative
             // net efficiency, so it must be rejected too. With a background in use, rejected
             // pixels get the error 1e-10 rather than the water factor.
             role(2, {40, 200, 200, 60}); // (2,2): net efficiency (60 - 80) / 90 < 0
             role(3, {10, 20, 20, 80});
             g.calav = 100;
             g.bckav = 10;
             g.calThresh = 0.5f;
             g.calErrFactor = 0.1f;
         },
         {{1, 1, 1, 0, 1e-10f},
          {2, 1, 1, 12.5f, 2.5f + 12.5f * (0.1f * std::sqrt(200.0f) + std::sqrt(20.0f)) / 180},
          {2, 2, 1, 0, 1e-10f}}},
        {"background scaled by the factors",
         [] {
             // calErrFactor is not set here, so the expected error holds the data term and the
             // background term only: sqrt(50) is scaled by the same 1/2 as the background and
             // divided by the net count 175.
             role(2, {200, 200, 200, 200});
             role(3, {50, 50, 50, 50});
             g.Monit(3) = 2000; // s = 1/2: net 175, average 100 - 5 = 95
             g.calav = 100;
             g.bckav = 10;
         },
         {{1, 1, 1, 100 * 95 / 175.0f, 10 * 95 / 175.0f + (100 * 95 / 175.0f) * std::sqrt(50.0f) / 2 / 175}}},
    };
    for (const Case& c : cases) {
        // The previous case left corrected values in the buffers, so the counts must be written
        // anew before its successor's setup runs.
        SetUp();
        c.setup();
        EXPECT_EQ(DVRRECA(), 0);
        for (const PixelExpect& p : c.expect) {
            // The tolerance is relative, which makes it 0 where 0 is expected: such a pixel must
            // be exactly 0. For an expected error of 1e-10 it is 1e-15, tight enough to tell that
            // value from 0.
            EXPECT_NEAR(I(p.x, p.y, p.k), p.I, 1e-5 * std::abs(p.I))
                << c.name << " I at " << p.x << "," << p.y;
            EXPECT_NEAR(E(p.x, p.y, p.k), p.E, 1e-5 * std::abs(p.E))
                << c.name << " E at " << p.x << "," << p.y;
        }
        expectFiniteMaps();
    }
}

TEST_F(Correction, NormalisationToTheFirstFile) {
    // Data file 2 has half the first file's monitor.
    struct Case {
        // The mode decides how the monitor enters (0 not at all, 1 by the ratio of factors, 2 also
        // divided by the first monitor), and imult 5 adds a forced ratio taken from angsolr.
        int16_t inormMonit, imult;
        float I2, E2, ratioEmb, SumMonit;
    };
    const Case cases[] = {
        {1, 2, 200, 20, 0.5f, 0.525f},    // SumInt 525 / M1
        {0, 2, 100, 10, 1, -7},           // SumMonit keeps its value
        {0, 5, 300, 30, 1, -7},           // forced ratio 3
        {1, 5, 600, 60, 0.5f, 0.525f},    // ratio before the forced one
        {2, 2, 0.2f, 0.02f, 0.5f, 0.525f} // divided by M1; SumMonit = SumInt
    };
    for (const Case& c : cases) {
        SetUp();
        g.ndlu = 2;
        // Half the monitor halves the factor of file 2: ratioEmb(6) is 0.5 and the counts are
        // multiplied by 2, so 100 becomes 200 with the error 20. Mode 2 then divides by 1000,
        // giving 0.2 and 0.02.
        g.Monit(6) = 500;
        g.inormMonit = c.inormMonit;
        g.imult = c.imult;
        // The forced ratio is angsolr(2) / angsolr(1) = 3. It multiplies whatever the mode did
        // first: 100 x 3 = 300 in mode 0, and 100 x 2 x 3 = 600 in mode 1. It does not show up in
        // ratioEmb.
        g.angsolr(1) = 1;
        g.angsolr(2) = 3;
        // A value no correction here would give, so that mode 0 can be seen to leave SumMonit
        // alone.
        g.SumMonit = -7;
        DVRRECA();
        const std::string what = "mode " + std::to_string(c.inormMonit) + " imult " + std::to_string(c.imult);
        EXPECT_FLOAT_EQ(I(1, 1, 2), c.I2) << what;
        EXPECT_FLOAT_EQ(E(1, 1, 2), c.E2) << what;
        EXPECT_FLOAT_EQ(g.ratioEmb(6), c.ratioEmb) << what;
        EXPECT_FLOAT_EQ(g.ratioEmb(5), 1) << what;
        EXPECT_FLOAT_EQ(g.SumMonit, c.SumMonit) << what;
        // The sum is that of the first file, 100 + 0 + 25 + 400 = 525; file 2 does not enter it,
        // whatever its scale. In mode 2 the cells are already divided by 1000 when they are
        // summed.
        EXPECT_FLOAT_EQ(g.SumInt, c.inormMonit == 2 ? 0.525f : 525) << what;
    }
}

// The reference's counting error is added to the data's, not in quadrature: E = (sqrt|I| + q sqrt|Ref|) r,
// of the counts as read. The sources 9 and 14 keep their own errors, scaled with their intensities.
TEST_F(Correction, ReferenceIsScaledAndItsErrorAdded) {
    // Reference measured at twice the first monitor (q = 1/2 for file 1); data file 2 at half of it (r =
    // 2, q = 1/4); cadmium levels 1, 0.5 and 0.25.
    struct Case {
        std::string name;
        int16_t idsource;
        const char* calibrmark;
        float err1, err2; // errors of (1,1) as read
        float E1, E2;
    };
    // File 1 has r = 1 and q = 1/2: 10 + 0.5 x sqrt(40), about 13.16. File 2 has r = 2 and q =
    // 1/4: 2 x (10 + 0.25 x sqrt(40)), also about 23.16. Adding in quadrature would give smaller
    // values.
    const float counting1 = 10 + 0.5f * std::sqrt(40.0f), counting2 = 2 * (10 + 0.25f * std::sqrt(40.0f));
    const Case cases[] = {
        {"raw counts", 1, "RRRRRRRRRR", 0, 0, counting1, counting2},
        {"own errors (id 9)", 9, "RRRRRRRRRR", 3, 4, 3, 2 * 4},
        {"own errors (id 14)", 14, "RRRRRRRRRR", 3, 4, 3, 2 * 4},
        // Corrected data of another source take the counting errors once a reference is subtracted.
        {"corrected data (id 3)", 3, "CCCCCCCCCC", 3, 4, counting1, counting2},
    };
    for (const Case& c : cases) {
        SetUp();
        g.ndlu = 2;
        g.idsource = c.idsource;
        g.calibrmark = c.calibrmark;
        g.Monit(6) = 500;
        g.CadAv = 0.5f;
        g.CadMon = 1000;
        role(1, {40, 40, 40, 40});
        g.Monit(1) = 2000;
        // Written after SetUp, which stored sqrt(100) = 10 there. With errors of 3 and 4, a result
        // built from the errors as read differs clearly from one built from the counts.
        g.SampleErr(pixelIndex(1, 1, 1)) = c.err1;
        g.SampleErr(pixelIndex(1, 1, 2)) = c.err2;
        DVRRECA();
        EXPECT_FLOAT_EQ(I(1, 1, 1), 80) << c.name;  // 99.5 - 39 / 2
        EXPECT_FLOAT_EQ(I(1, 1, 2), 180) << c.name; // (99.75 - 39 / 4) * 2
        EXPECT_FLOAT_EQ(E(1, 1, 1), c.E1) << c.name;
        EXPECT_FLOAT_EQ(E(1, 1, 2), c.E2) << c.name;
        EXPECT_EQ(I(1, 2, 1), 0) << c.name; // no counts: nothing subtracted
        if (c.idsource == 1) {
            EXPECT_FLOAT_EQ(E(1, 2, 1), 0.5f * std::sqrt(40.0f)); // the reference's error alone
        }
    }
}

// A data file's negative transmission: corrected with its size in every factor (its normalisation to the
// first file, the first file's to it, the reference's scale), then its intensities inverted, with the
// errors of its size. With a reference, the reference was added; with files of both signs, the second
// file's errors turned negative and every cell of it was set to 0.
TEST_F(Correction, ANegativeTransmissionCorrectsAsItsSizeAndInvertsTheIntensities) {
    // The values differ from cell to cell and the factors are uneven, so a sign that slipped into
    // one ratio would change the results instead of cancelling out.
    const auto reference = [] {
        role(1, {40, 30, 20, 10});
        g.Monit(1) = 2000;
        g.Trans(1) = 0.9f;
    };
    const auto calibration = [] {
        role(2, {200, 150, 180, 220});
        role(3, {10, 10, 20, 10});
        g.Trans(2) = 0.5f;
        g.calav = 190;
        g.bckav = 12;
        g.calErrFactor = 1;
        g.calThresh = 0.1f;
    };
    // The setups give positive transmissions; the second run turns those of the listed files
    // negative. Both runs must agree but for the sign of the intensities.
    const struct {
        const char* name;
        std::function<void()> setup;
        std::vector<int> negative; // the data files whose transmission is given below 0
    } cases[] = {
        {"one file, no roles", [] { g.Trans(5) = 0.83f; }, {1}},
        {"one file, the reference",
         [&] {
             reference();
             g.Trans(5) = 0.83f;
         },
         {1}},
        {"the second of two files, every role",
         [&] {
             reference();
             calibration();
             g.ndlu = 2;
             g.Trans(5) = 0.83f;
             g.Trans(6) = 0.6f;
             g.Monit(6) = 500;
         },
         {2}},
        {"the first of two files, the reference, divided by the first monitor",
         [&] {
             reference();
             g.ndlu = 2;
             g.inormMonit = 2;
             g.Trans(5) = 0.83f;
             g.Trans(6) = 0.6f;
         },
         {1}},
        {"both of two files, forced ratios",
         [&] {
             reference();
             g.ndlu = 2;
             g.imult = 5;
             g.angsolr(1) = 1;
             g.angsolr(2) = 3;
             g.Trans(5) = 0.83f;
             g.Trans(6) = 0.6f;
         },
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        ASSERT_EQ(DVRRECA(), 0) << g.correctionRefusal;
        // Copies are needed because the second SetUp writes new counts over the results of the
        // first run.
        const std::vector<float> I0(g.SampleInt.data(), g.SampleInt.data() + 4 * g.ndlu),
            E0(g.SampleErr.data(), g.SampleErr.data() + 4 * g.ndlu);
        const float ratio2 = g.ratioEmb(6);

        SetUp();
        c.setup();
        // Must follow the setup, which writes the positive transmissions. Only the sign changes,
        // so every ratio of sizes stays what it was in the first run.
        for (int k : c.negative) g.Trans(4 + k) = -g.Trans(4 + k);
        ASSERT_EQ(DVRRECA(), 0) << g.correctionRefusal;
        for (int k = 1; k <= g.ndlu; ++k) {
            const bool inverted = std::find(c.negative.begin(), c.negative.end(), k) != c.negative.end();
            EXPECT_EQ(g.Trans(4 + k) < 0, inverted) << "the transmission is kept";
            for (int p = 0; p < 4; ++p) {
                const size_t i = static_cast<size_t>((k - 1) * 4 + p);
                // Compared without tolerance: negating a float is exact, so equal steps must give
                // equal digits. A cell of 0 may come back as -0, which compares equal to 0.
                EXPECT_EQ(g.SampleInt(static_cast<long>(i) + 1), inverted ? -I0[i] : I0[i])
                    << "file " << k << " cell " << p;
                EXPECT_EQ(g.SampleErr(static_cast<long>(i) + 1), E0[i]) << "file " << k << " cell " << p;
            }
        }
        EXPECT_EQ(g.ratioEmb(6), ratio2);
        expectFiniteMaps();
    }
}

// With imult 3 the files are added as counts and become one. The different monitors do not scale
// the cells; they are added as well, 1000 + 2000 + 3000 = 6000.
TEST_F(Correction, AddingThreeFiles) {
    g.ndlu = 3;
    g.NbSamples = 2;
    g.imult = 3;
    g.Monit(6) = 2000;
    g.Monit(7) = 3000;
    // File 3 starts at cell 9, hence 8 + p. The extra count makes the sums differ from three times
    // the first file: 100 + 100 + 101 = 301, and 0 + 0 + 1 = 1 in the empty pixel.
    for (int p = 1; p <= 4; ++p) g.SampleInt(8 + p) += 1; // file 3: one count more per pixel
    DVRRECA();
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.NbSamples, 0);
    EXPECT_EQ(g.Monit(5), 6000);
    const float sums[4] = {301, 1, 76, 1201};
    for (long i = 1; i <= 4; ++i) {
        EXPECT_EQ(g.CadInt.at(i), sums[i - 1]) << i;
        EXPECT_EQ(g.SampleInt(i), sums[i - 1]) << i;
        // The error is the root of the summed counts, not a sum of the three files' errors:
        // sqrt(301) is about 17.3, where 10 + 10 + sqrt(101) would be about 30.
        EXPECT_FLOAT_EQ(g.SampleErr(i), std::sqrt(sums[i - 1])) << i;
    }
    // 301 + 1 + 76 + 1201 = 1579, this time over the added map, and SumMonit divides it by the
    // summed monitor.
    EXPECT_EQ(g.SumInt, 1579);
    EXPECT_FLOAT_EQ(g.SumMonit, 1579.0f / 6000);
    EXPECT_EQ(g.SampleInt(9), 101); // file 3 is left as it was
}

// The work map is kept from one correction to the next only while it is all +0 and of the maps' shape.
TEST_F(Correction, EachCorrectionStartsFromAClearedWorkMap) {
    // -0 compares equal to 0, so a clearing test that uses == would miss it; the check below
    // therefore looks at the bits, which differ in the sign.
    for (const float left : {5.0f, -0.0f, 0.0f}) {
        // 2 x 2 and 4 x 1 maps both hold four cells, so the number of cells alone does not show
        // that the shape is wrong.
        for (const long nx : {2L, 4L}) {
            g.CadInt.resize(nx, 4 / nx);
            g.CadInt.at(3) = left;
            DVRRECA();
            ASSERT_EQ(g.CadInt.width(), 2);
            ASSERT_EQ(g.CadInt.height(), 2);
            for (long i = 1; i <= 4; ++i)
                EXPECT_EQ(std::bit_cast<uint32_t>(g.CadInt.at(i)), 0u) << left << " " << nx << " " << i;
        }
    }
}

TEST_F(Correction, LogsTheRangeOfEachFileAndSetsTheMapRange) {
    g.ndlu = 2;
    // Without normalisation both files have the same size of result, and the sign of file 1 alone
    // tells their log lines apart. The largest cell is 400 / 3 = 133.33 and the average (100 + 0 +
    // 25 + 400) / 4 / 3 = 43.75.
    g.inormMonit = 0;
    g.Fw = 1 / 3.0f;
    g.Trans(5) = -1;
    DVRRECA();
    const std::string log = read("DebugFile.txt");
    const std::string line1 = "In DVRRECA  max=0   min=-133.33   average=-43.75";
    const std::string line2 = "In DVRRECA  max=133.33   min=0   average=43.75";
    // The search includes four spaces of indentation and the CR LF ending, so the layout of the
    // log line is checked along with its numbers. strlog holds the same text without either.
    const size_t at1 = log.find("    " + line1 + "\r\n"), at2 = log.find("    " + line2 + "\r\n");
    ASSERT_NE(at1, std::string::npos) << log;
    ASSERT_NE(at2, std::string::npos) << log;
    EXPECT_LT(at1, at2);
    EXPECT_EQ(g.strlog, line2);
    // The range spans both files: the maximum comes from file 2 and the minimum from the inverted
    // file 1.
    EXPECT_FLOAT_EQ(g.Imax, 400 / 3.0f);
    EXPECT_FLOAT_EQ(g.Imin, -400 / 3.0f);
    EXPECT_EQ(g.ixMax, 2);
    EXPECT_EQ(g.iyMax, 2);
    EXPECT_EQ(g.inxny, 4);
    EXPECT_EQ(g.CadInt.size(), 4);
}

// A step whose divisor would be 0 is left out and named in the log, while the other steps still
// run. The return value is not looked at, because some of these inputs, such as a background of
// monitor 0, are also refused with 1; what counts here is that the cells hold the result without
// the skipped step.
TEST_F(Correction, GuardedDivisionsSkipTheirStep) {
    struct Case {
        std::string name;
        std::function<void()> setup;
        std::string logged; // debug line that names the skipped step ("" for none)
        PixelExpect expect;
    };
    const std::vector<Case> cases = {
        {"distance 0 of a data file",
         [] {
             // The monitor of 500 would double file 2 to 200 if the files were normalised, so the
             // expected 100 shows that the step was left out.
             g.ndlu = 2;
             g.Dist(6) = 0;
             g.Monit(6) = 500;
         },
         "data file 2: not normalised",
         {1, 1, 2, 100, 10}},
        {"distance 0 of the first file, reference present",
         [] {
             role(1, {40, 40, 40, 40});
             g.Dist(5) = 0;
         },
         "data file 1: reference not subtracted",
         {1, 1, 1, 100, 10}},
        {"reference factor 0",
         [] {
             role(1, {40, 40, 40, 40});
             g.Monit(1) = 0;
         },
         "data file 1: reference not subtracted",
         {1, 1, 1, 100, 10}},
        {"reference distance 0",
         [] {
             role(1, {40, 40, 40, 40});
             g.Dist(1) = 0;
         },
         "data file 1: reference not subtracted",
         {1, 1, 1, 100, 10}},
        {"background distance 0: calibration without background",
         [] {
             // Falls back to the calibration by water alone: the count 40 is below 0.5 x 100 = 50,
             // and the failed pixel gets the error Fw = 1 of that path, not the 1e-10 used with a
             // background.
             role(2, {40, 200, 200, 200});
             role(3, {10, 10, 10, 10});
             g.Dist(3) = 0;
             g.calav = 100;
             g.calThresh = 0.5f;
         },
         "background not used in the calibration",
         {1, 1, 1, 0, 1}},
        {"background factor 0",
         [] {
             // Without the background the efficiency is 200 / 100 = 2, giving 100 / 2 = 50. With a
             // background of 10 subtracted the result would differ.
             role(2, {200, 200, 200, 200});
             role(3, {10, 10, 10, 10});
             g.Monit(3) = 0;
             g.calav = 100;
         },
         "background not used in the calibration",
         {1, 1, 1, 50, 5}},
        {"net calibration average 0",
         [] {
             role(2, {200, 200, 200, 200});
             role(3, {10, 10, 10, 10});
             g.calav = g.bckav = 10;
         },
         "calibration skipped: net calibration average 0",
         {1, 1, 1, 100, 10}},
        {"first monitor 0, mode 2",
         [] {
             g.Monit(5) = 0;
             g.inormMonit = 2;
         },
         "not divided by the monitor: first monitor 0",
         {1, 1, 1, 100, 10}},
        {"first monitor 0, mode 1",
         [] { g.Monit(5) = 0; },
         "SumMonit kept: first monitor 0",
         {1, 1, 1, 100, 10}},
        {"negative threshold, empty water cell",
         [] {
             // The threshold is -0.5 x 100 = -50, so a water count of 0 is not below it and the
             // threshold alone does not stop a division by an efficiency of 0. The cell must still
             // fail, with intensity 0 and error Fw.
             role(2, {0, 200, 200, 200});
             g.calav = 100;
             g.calThresh = -0.5f;
         },
         "",
         {1, 1, 1, 0, 1}},
        {"a role map that does not match the data",
         [] {
             // role makes the map 2 x 2 first; the resize then gives it nine cells against the
             // data's four, so the cells no longer correspond.
             role(1, {40, 40, 40, 40});
             g.RefInt.resize(3, 3, 40);
         },
         "reference map does not match the data",
         {1, 1, 1, 100, 10}},
    };
    for (const Case& c : cases) {
        SetUp();
        g.SumMonit = -7;
        c.setup();
        DVRRECA();
        expectFiniteMaps();
        const PixelExpect& p = c.expect;
        EXPECT_FLOAT_EQ(I(p.x, p.y, p.k), p.I) << c.name;
        EXPECT_FLOAT_EQ(E(p.x, p.y, p.k), p.E) << c.name;
        // The derived totals are checked as well as the cells, since each of them comes from a
        // division or sum that the same zero could spoil.
        EXPECT_TRUE(std::isfinite(g.calavnet) && std::isfinite(g.SumInt) && std::isfinite(g.SumMonit))
            << c.name;
        for (long s = 5; s <= 6; ++s) EXPECT_TRUE(std::isfinite(g.ratioEmb(s))) << c.name;
        if (!c.logged.empty()) {
            EXPECT_NE(read("DebugFile.txt").find(c.logged), std::string::npos) << c.name;
        }
    }
}

// A value the correction cannot take is named, in the user's words: a factor that divides and is 0, a
// ratio of factors or a net calibration average that no single float holds, a first monitor of 0 that
// divides, cells carried beyond the single floats. Each went without a word: a reference scaled by 1E-40
// (a monitor of 1E-37) was not subtracted, a background of monitor 0 was left out, cells overflowing
// became cells without data, and the curves stored from them read Infinity.
TEST_F(Correction, ValuesTheCorrectionCannotTakeAreNamed) {
    // Pieces shared by several messages. The expected texts are compared whole, so a change of
    // wording in the correction has to be made here too.
    const std::string factor =
        " by the ratio of the factors (transmission x monitor x thickness / distance^2) of ";
    // The lower bound is the smallest normal float. A ratio such as 1E-40 can be stored as a
    // subnormal with few digits, yet it counts as not held.
    const std::string noSingle =
        ", which no single float holds (from 1.175494E-38 to 3.402823E+38 in size).\n\r";
    const auto zero = [](const std::string& subject, const std::string& value, const std::string& what) {
        return subject + ": the " + value + " is 0, and " + what +
               " by its factor (transmission x monitor x thickness / distance^2), which is then 0.";
    };
    const auto withRoles = [] {
        role(2, {200, 200, 200, 200});
        role(3, {10, 10, 10, 10});
        g.calav = 100;
    };
    // An empty text means the correction must succeed and return 0; any other text must come with
    // a return of 1.
    const struct {
        const char* name;
        std::function<void()> setup;
        std::string said; // "" for none
    } cases[] = {
        {"every role",
         [&] {
             withRoles();
             role(1, {40, 40, 40, 40});
         },
         ""},
        {"a data monitor of 1E-37 against the reference's",
         [] {
             // The ratio is 1E-37 / 1000 = 1E-40, below the smallest normal float. The message
             // picks out the monitors because the other quantities are equal for both files.
             role(1, {40, 40, 40, 40});
             g.Monit(5) = 1e-37f;
         },
         "Data file 1 cannot be corrected: the reference (empty cell) is scaled to it" + factor +
             "data file 1 and the reference (empty cell), 1E-40" + noSingle +
             "Their monitors lie furthest apart: 1E-37 for data file 1, 1000 for the reference (empty "
             "cell)."},
        {"a data thickness of 1E-37 against the reference's 100",
         [] {
             // The monitors are equal here, so the thicknesses must be named: 1E-37 / 100 = 1E-39.
             role(1, {40, 40, 40, 40});
             g.Thick(5) = 1e-37f;
             g.Thick(1) = 100;
         },
         "Data file 1 cannot be corrected: the reference (empty cell) is scaled to it" + factor +
             "data file 1 and the reference (empty cell), 1E-39" + noSingle +
             "Their thicknesses lie furthest apart: 1E-37 for data file 1, 100 for the reference (empty "
             "cell)."},
        {"a second data file of transmission 1E-37",
         [] {
             // The ratio 1 / 1E-37 = 1E+37 still fits a float, so the refusal comes from the cells
             // instead: 100 and 400 overflow, while 25 gives 2.5E+38, which fits, and 0 stays 0.
             // That makes two cells.
             g.ndlu = 2;
             g.Trans(6) = 1e-37f;
         },
         "Data file 2 cannot be corrected: the correction carries 2 of its cells beyond the largest single "
         "float (3.402823E+38): its intensities are multiplied by 1E+37 (the ratio of the factors "
         "(transmission x monitor x thickness / distance^2) of data file 1 and of it)."},
        {"a second data file of monitor 1E-37",
         [] {
             // Here the ratio itself, 1000 / 1E-37 = 1E+40, is too large, so the message is about
             // the factors and not about cells.
             g.ndlu = 2;
             g.Monit(6) = 1e-37f;
         },
         "Data file 2 cannot be corrected: it is brought to the conditions of data file 1" + factor +
             "data file 1 and data file 2, 1E+40" + noSingle +
             "Their monitors lie furthest apart: 1000 for data file 1, 1E-37 for data file 2."},
        {"a background of monitor 0",
         [&] {
             withRoles();
             g.Monit(3) = 0;
         },
         zero("The background cannot be used", "monitor of the background",
              "it is scaled to the calibration (water)")},
        {"a reference of monitor 0",
         [] {
             role(1, {40, 40, 40, 40});
             g.Monit(1) = 0;
         },
         zero("The reference (empty cell) cannot be used", "monitor of the reference (empty cell)",
              "it is scaled to each data file")},
        {"a calibration thickness of 1E+30 against the background's 1E-10",
         [&] {
             withRoles();
             g.Thick(2) = 1e30f;
             g.Thick(3) = 1e-10f;
         },
         "The background cannot be used: it is scaled to the calibration (water)" + factor +
             "the calibration (water) and the background, 1E+40" + noSingle +
             "Their thicknesses lie furthest apart: 1E+30 for the calibration (water), 1E-10 for the "
             "background."},
        {"a net calibration average of 0",
         [&] {
             // With equal factors the net average is 10 - 10 x 1 = 0.
             withRoles();
             g.calav = g.bckav = 10;
         },
         "The calibration (water) cannot be used: its net average, the calibration average 10 less the "
         "background average 10 times 1 (the ratio of the factors (transmission x monitor x thickness / "
         "distance^2) of the calibration and the background), is 0, and every cell's efficiency is divided "
         "by "
         "it."},
        {"a first monitor of 0 that divides",
         [] {
             g.inormMonit = 2;
             g.Monit(5) = 0;
         },
         "The monitor of data file 1 is 0, and the corrected intensities are divided by it (the monitor "
         "normalisation \"divide by monit\")."},
        {"a water factor of 1E+37 on counts of 100 and 400", [] { g.Fw = 1e37f; },
         "Data file 1 cannot be corrected: the correction carries 2 of its cells beyond the largest single "
         "float (3.402823E+38): its intensities are multiplied by the water factor 1E+37."},
        // The cadmium constants are named as every factor is: the message listed all but the cadmium level.
        {"a cadmium level beyond the single floats",
         [] {
             // 1E+38 x 1000 / 1 = 1E+41 is out of range before any cell is touched.
             g.CadAv = 1e38f;
             g.CadMon = 1;
         },
         "Data file 1 cannot be corrected: its cadmium level, the cadmium average 1E+38 times its monitor "
         "1000 "
         "over the cadmium monitor 1, is beyond the single floats."},
        {"a cadmium level the water factor carries beyond the single floats",
         [] {
             // The level 3E+35 x 1000 = 3E+38 just fits, and only the factor 10 carries the result
             // to about -3E+39. Three cells are affected and not four, because nothing is
             // subtracted from the cell with 0 counts.
             g.CadAv = 3e35f;
             g.CadMon = 1;
             g.Fw = 10;
         },
         "Data file 1 cannot be corrected: the correction carries 3 of its cells beyond the largest single "
         "float (3.402823E+38): its intensities are less its cadmium level 3E+38 (the cadmium average 3E+35 "
         "times its monitor 1000 over the cadmium monitor 1) and multiplied by the water factor 10."},
        {"a reference whose cadmium level is beyond the single floats",
         [] {
             // The same constants give the data a level of 1E+10 x 1000 = 1E+13, which fits; only
             // the reference's 1E+40 does not, so the reference is named.
             role(1, {40, 40, 40, 40});
             g.Monit(1) = 1e30f;
             g.CadAv = 1e10f;
             g.CadMon = 1;
         },
         "The reference (empty cell) cannot be used: its cadmium level, the cadmium average 1E+10 times its "
         "monitor 1E+30 over the cadmium monitor 1, is beyond the single floats."},
        {"a first monitor of 1E-37 that divides",
         [] {
             // 100 and 400 divided by 1E-37 overflow, while 25 gives 2.5E+38 and fits, hence two
             // cells.
             g.inormMonit = 2;
             g.Monit(5) = 1e-37f;
         },
         "Data file 1 cannot be corrected: the correction carries 2 of its cells beyond the largest single "
         "float (3.402823E+38): its intensities are divided by the monitor of data file 1, 1E-37."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        EXPECT_EQ(DVRRECA(), c.said.empty() ? 0 : 1);
        EXPECT_EQ(g.correctionRefusal, c.said);
        // A refusal does not excuse bad cells: the maps must be finite after it as well.
        expectFiniteMaps();
    }
}

// A role's thickness of 0 stands for 1 in its factor, as the reading makes it: the reference is subtracted
// and the background is used (the factor 0 left the reference out, and the background with it).
TEST_F(Correction, ARolesThicknessOf0CountsAs1) {
    role(1, {40, 40, 40, 40});
    // Set after role, which writes 1. Were the factor taken as 0, the reference would be left out
    // and the cell would stay 100.
    g.Thick(1) = 0;
    EXPECT_EQ(DVRRECA(), 0);
    EXPECT_FLOAT_EQ(I(1, 1), 100 - 40);

    SetUp();
    role(2, {200, 200, 200, 200});
    role(3, {10, 10, 10, 10});
    g.Thick(3) = 0;
    g.calav = 100;
    EXPECT_EQ(DVRRECA(), 0);
    // No background average is given, so the net average stays 100 and the result is 100 / 1.9,
    // about 52.6. Without the background it would be 50.
    EXPECT_FLOAT_EQ(I(1, 1), 100 / ((200 - 10) / 100.0f));
}

// Finite counts that the steps carry beyond the single floats give a cell without data, intensity 0 and
// error 1e-10, as a cell a file gives as no number does: never an infinity for the map range, the curves
// and the khi2 to meet. The other cells are corrected as ever, and the correction is refused, naming what
// took the cells there (ValuesTheCorrectionCannotTakeAreNamed).
TEST_F(Correction, ValuesCarriedBeyondTheSingleFloatsGiveCellsWithoutData) {
    const struct {
        const char* name;
        std::function<void()> setup;
    } cases[] = {
        {"a water factor on a count near the largest single",
         [] {
             // 3E+38 is a valid float, but ten times that is not.
             g.SampleInt(pixelIndex(1, 1, 1)) = 3e38f;
             g.Fw = 10;
         }},
        {"an efficiency that all but vanishes",
         [] {
             // role would make these maps 2 x 2, so they are sized here and their contexts set by
             // hand. In cell 1 the net count is 1 - 0.99999994, about 6E-8, over a net average of
             // 0.5; dividing 1E+38 by that efficiency of about 1.2E-7 overflows. The threshold of
             // 0 keeps the cell from being rejected earlier.
             for (Map2<float>* map : {&g.CalInt, &g.BckInt}) map->resize(16, 16, map == &g.CalInt ? 200 : 10);
             g.CalInt.at(1) = 1;
             g.BckInt.at(1) = 0.99999994f;
             context(2, 1000);
             context(3, 1000);
             g.calav = 1;
             g.bckav = 0.5f;
             g.calThresh = 0;
             g.SampleInt(pixelIndex(1, 1, 1)) = 1e38f;
         }},
        {"a first monitor near 0, divided by it",
         [] {
             g.inormMonit = 2;
             // Not 0, so the check for a monitor of 0 does not apply, but 25 / 1E-40 is beyond the
             // floats.
             g.Monit(5) = 1e-40f;
         }},
    };
    for (const bool wide : {false, true}) {
        wide_vectors::allow(wide);
        for (const auto& c : cases) {
            // The label asks active for the path in use instead of repeating the value requested.
            SCOPED_TRACE(std::string(c.name) + (wide_vectors::active() ? ", 8 lanes" : ", 4 lanes"));
            SetUp();
            // Must precede the fill and the setup. The 256 cells divide evenly by 4 and by 8, so
            // the special cell lies in a full run of either width.
            g.nx = g.ny = 16; // whole runs of the wide passes, the cell of interest first
            for (long i = 1; i <= 256; ++i) {
                g.SampleInt(i) = 25;
                g.SampleErr(i) = 5;
            }
            // Runs after the uniform fill, since it puts its special values into cell 1.
            c.setup();
            EXPECT_EQ(DVRRECA(), 1);
            for (long i = 1; i <= 256; ++i) {
                EXPECT_TRUE(std::isfinite(g.SampleInt(i))) << i;
                EXPECT_TRUE(std::isfinite(g.SampleErr(i))) << i;
            }
            EXPECT_EQ(I(1, 1), 0);
            EXPECT_EQ(E(1, 1), 1e-10f);
            EXPECT_TRUE(std::isfinite(g.Imax) && std::isfinite(g.Imin) && std::isfinite(g.SumInt));
        }
    }
    // The setting outlives the test, so it is put back for those that follow. The checks in the
    // loop are EXPECTs, which do not leave the test, so a failed one still reaches this line.
    wide_vectors::allow(true);
}

// The passes run several pixels at once: each pixel must come out as it does alone (the one-pixel path),
// bit for bit, over blocks and their remainders.
TEST(CorrectionKernels, EveryPixelAsAlone) {
    using namespace correction;
    // 1003 leaves a remainder of 3 for runs of 4 as well as of 8, so both the blocks and the
    // leftover pixels are exercised.
    const size_t m = 1003;
    // The fixed seed gives the same pixels on each run, so a failing index can be found again.
    std::mt19937 rng(5);
    auto pick = [&](std::vector<float> choices) { return choices[rng() % choices.size()]; };
    std::vector<float> I0(m), E0(m), ref(m), cal(m), bck(m);
    for (size_t i = 0; i < m; ++i) {
        I0[i] = pick({0, 0.5f, 3, 17, 250, 1e4f, -2});
        E0[i] = pick({0, 0.00005f, 1, 4.5f});
        ref[i] = pick({0, 1, 12, 40});
        // Includes 50, exactly the threshold used below, and 0. Together with background values up
        // to 300, it yields net counts that are positive, zero and negative.
        cal[i] = pick({0, 20, 50, 60, 99, 150, 400});
        bck[i] = pick({0, 5, 10, 80, 300});
    }
    auto expectSame = [&](const std::string& what, auto whole, auto one) {
        std::vector<float> I = I0, E = E0, I1 = I0, E1 = E0;
        whole(std::span<float>(I), std::span<float>(E), 0, m);
        for (size_t i = 0; i < m; ++i)
            one(std::span<float>(I1).subspan(i, 1), std::span<float>(E1).subspan(i, 1), i, 1);
        for (size_t i = 0; i < m; ++i) {
            ASSERT_EQ(I[i], I1[i]) << what << " I at " << i;
            ASSERT_EQ(E[i], E1[i]) << what << " E at " << i;
            ASSERT_TRUE(std::isfinite(I[i]) && std::isfinite(E[i])) << what << " at " << i;
        }
    };
    for (int variant = 0; variant < 4; ++variant) {
        // Bit 0 of the variant switches the reference and bit 1 the own errors, which covers the
        // four combinations. The counting offset is tried only in variant 0, where both are off.
        NormalisePass p;
        p.cad = 0.5f;
        p.cadRef = 1;
        p.r = 1.7f;
        p.q = 0.3f;
        p.offset = variant == 0 ? 2000.0f : 0.0f;
        p.reference = variant & 1;
        p.ownErrors = variant & 2;
        auto run = [&](std::span<float> I, std::span<float> E, size_t at, size_t n) {
            normaliseFile(I, E, std::span<const float>(ref).subspan(at, n), p);
        };
        expectSame("normalise " + std::to_string(variant), run, run);
    }
    for (bool background : {false, true}) {
        CalibrationPass p;
        p.cadCal = 1;
        p.cadBck = 0.5f;
        p.calavnet = 95;
        p.threshold = 50;
        p.calErrFactor = 0.02f;
        p.background = background;
        p.s = 0.8f;
        auto run = [&](std::span<float> I, std::span<float> E, size_t at, size_t n) {
            calibrateFiles(I, E, std::span<const float>(cal).subspan(at, n),
                           std::span<const float>(bck).subspan(at, n), p);
        };
        expectSame(background ? "calibration with background" : "calibration", run, run);
    }
    for (float monitor : {0.0f, 7.0f}) {
        const FinalPass p{1.5f, -1, monitor};
        // The second range is built up from one-pixel results, starting from the default
        // FileRange, as the whole run builds its own internally.
        FileRange whole, single;
        auto all = [&](std::span<float> I, std::span<float> E, size_t, size_t) {
            whole = finishFile(I, E, p);
        };
        auto one = [&](std::span<float> I, std::span<float> E, size_t, size_t) {
            const FileRange r = finishFile(I, E, p);
            single.max = std::max(single.max, r.max);
            single.min = std::min(single.min, r.min);
            // The average of a single pixel is its value, so adding each one over m gives the
            // average of the file.
            single.average += r.average / m;
        };
        expectSame("final pass", all, one);
        // Maximum and minimum involve no rounding, so they must agree exactly; the average depends
        // on the order of the additions and gets a relative tolerance.
        EXPECT_EQ(whole.max, single.max);
        EXPECT_EQ(whole.min, single.min);
        EXPECT_NEAR(whole.average, single.average, 1e-6 * std::abs(single.average)); // short runs in single
    }
}

} // namespace
