/*
 * Writes short text curves to files, reads them with FVreadSimple1D into a numbered slot and
 * checks what the read leaves in the global state g and in the list of shown messages. A curve
 * that starts above zero gets empty points in front, and a data file read later is lengthened to
 * the length the first one left in g.nx1. That length lasts from one read to the next, so the
 * order of the reads within a test matters. Refused files are checked by status, by message text
 * and by the state they leave as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "formats/simple_1d.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// A curve of n points from x0 at step dx, intensity 100 / (k + 1) and error 1 + k / 10.
std::string curve(int n, double x0, double dx, const std::string& lineEnd = "\r\n") {
    std::string t;
    char line[96];
    for (int k = 0; k < n; ++k) {
        // Six significant digits reach the file, so the sixth intensity, 100 / 6, is written as
        // 16.6667, and tests that compare exactly must use that rounded number.
        std::snprintf(line, sizeof line, "%.6g %.6g %.6g", x0 + k * dx, 100.0 / (k + 1), 1 + k / 10.0);
        t += line + lineEnd;
    }
    return t;
}

class Simple1DTest : public ReaderTest {};

} // namespace

// The point at 0 itself is not added: padding goes down from 0.010 to 0.010 - 4 x 0.002 = 0.002,
// which gives 4 + 10 = 14 points.
TEST_F(Simple1DTest, TheCurveIsPaddedTowardsZeroAtItsMeanStep) {
    // x = 0.010, 0.012, ... 0.028: nine steps of 0.002, so four empty points go in front.
    ASSERT_EQ(FVreadSimple1D(file("curve.txt", curve(10, 0.010, 0.002)), 5), 1);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_FLOAT_EQ(g.dxmean, 0.002f);
    EXPECT_EQ(g.nx, 14);
    EXPECT_EQ(g.ny, 1);
    EXPECT_EQ(g.inxny, 14);
    EXPECT_EQ(g.nx1, 14);
    EXPECT_EQ(g.isamp, 1);
    for (int i = 1; i <= 4; ++i) {
        // Padded abscissas are computed from the mean step, hence the tolerance; abscissas taken
        // from the file are compared exactly below.
        EXPECT_NEAR(g.bufferx(i), 0.002 * i, 1e-7) << i;
        EXPECT_EQ(g.buffer(i), 0.0f) << i;
        EXPECT_EQ(g.bufferu(i), 0.0f) << i;
    }
    // The file's points move up four places with their values unchanged: the first is at 5 and the
    // tenth at 14, with intensity 100 / 10 and error 1 + 9 / 10.
    EXPECT_EQ(g.bufferx(5), 0.010f);
    EXPECT_EQ(g.buffer(5), 100.0f);
    EXPECT_EQ(g.bufferu(5), 1.0f);
    EXPECT_EQ(g.bufferx(14), 0.028f);
    EXPECT_EQ(g.buffer(14), 10.0f);
    EXPECT_FLOAT_EQ(g.bufferu(14), 1.9f);

    // The minimum takes in the empty points: the smallest intensity in the file is 10, yet Imin is
    // 0.
    EXPECT_EQ(g.Imin, 0.0f);
    EXPECT_EQ(g.Imax, 100.0f);
    EXPECT_NEAR(g.xmin, 0.002, 1e-7);
    EXPECT_EQ(g.xmax, 0.028f);
    EXPECT_EQ(g.ymin, 0.0);
    EXPECT_EQ(g.ymax, 100.0);
    // The range is divided by the 14 points, not by the 13 steps between them: 0.026 / 14 is about
    // 0.00186.
    EXPECT_FLOAT_EQ(g.xyscale(1), static_cast<float>((g.xmax - g.xmin) / 14));
    EXPECT_FLOAT_EQ(g.xminR4, static_cast<float>(g.xmin) * g.xyscale(1));
    EXPECT_EQ(g.IXM(0), 1);
    EXPECT_EQ(g.IXM(1), 14);
    EXPECT_EQ(g.IXM(2), 1);
    EXPECT_EQ(g.IXM(3), 1);
    EXPECT_EQ(g.JXM, g.IXM);
    EXPECT_EQ(g.Ecell, 1.0f);
    EXPECT_EQ(g.Monit(5), 1.0f);
    EXPECT_EQ(g.countTime(5), 1.0f);
    EXPECT_EQ(g.C_Monit(5), "1");
    EXPECT_EQ(g.Trans(5), 1.0f);
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(g.Monit(6), 0.0f);
}

TEST_F(Simple1DTest, CurvesThatAreNotPadded) {
    struct Case {
        const char* what;
        std::string text;
        int nx;
        float x1;
    };
    const Case cases[] = {
        {"three points: two steps only", curve(3, 0.010, 0.002), 3, 0.010f},
        {"a first point at 0", curve(6, 0.0, 0.002), 6, 0.0f},
        {"a first point below 0", curve(6, -0.004, 0.002), 6, -0.004f},
        {"a decreasing abscissa", curve(6, 0.020, -0.002), 6, 0.020f},
        {"four numbers a line, tabs, LF, an empty line", "0.01\t5  0.5 7\n\n0.011 4 0.4 7\n0.012 3 0.3 7\n",
         3, 0.01f},
    };
    for (const Case& c : cases) {
        // A value that none of these curves has as its step, so a dxmean left alone can be told
        // from one computed anew.
        g.dxmean = 0.125f;
        ASSERT_EQ(FVreadSimple1D(file("curve.txt", c.text), 5), 1) << c.what;
        EXPECT_EQ(g.nx, c.nx) << c.what;
        EXPECT_EQ(g.bufferx(1), c.x1) << c.what;
        // An empty point put in front would have intensity 0, so a first value other than 0 shows
        // that nothing was added.
        EXPECT_NE(g.buffer(1), 0.0f) << c.what;
        if (c.nx == 3) {
            EXPECT_EQ(g.dxmean, 0.125f) << c.what; // no mean step: the last one stays
        }
    }
    // The state is still that of the last case, whose fourth number, 7, must not turn up as
    // intensity or error.
    EXPECT_EQ(g.buffer(1), 5.0f);
    EXPECT_EQ(g.bufferu(3), 0.3f);
}

TEST_F(Simple1DTest, LaterDataFilesAreWidenedToTheFirst) {
    ASSERT_EQ(FVreadSimple1D(file("first.txt", curve(10, 0.010, 0.002)), 5), 1); // 14 points padded
    ASSERT_EQ(FVreadSimple1D(file("second.txt", curve(6, 0.010, 0.002)), 6), 1); // 10 points padded
    EXPECT_EQ(g.nx, 14);
    EXPECT_EQ(g.nx1, 14);
    EXPECT_EQ(g.buffer(10), 16.6667f); // its last point
    // Points added at the end have abscissa 0 as well as intensity 0, unlike those in front, which
    // carry on the steps of the curve.
    EXPECT_EQ(g.bufferx(11), 0.0f);
    EXPECT_EQ(g.buffer(14), 0.0f);
    EXPECT_EQ(g.Imin, 0.0f);
    // A correction file keeps its own length and leaves the widening length alone.
    ASSERT_EQ(FVreadSimple1D(file("background.txt", curve(6, 0.010, 0.002)), 3), 1);
    // Six points and four in front make 10. The buffer may be longer than that, so g.nx and not
    // the buffer size gives the length of the curve.
    EXPECT_EQ(g.nx, 10);
    EXPECT_GE(g.buffer.size(), 14);
    EXPECT_EQ(g.nx1, 14);
    EXPECT_EQ(g.isamp, -1);
    // A widening length from elsewhere beyond what a curve holds is kept to that.
    g.nx1 = 2000000;
    ASSERT_EQ(FVreadSimple1D(file("third.txt", curve(6, 0.010, 0.002)), 7), 1);
    EXPECT_EQ(g.nx, kSimple1DMaxCurve);
}

TEST_F(Simple1DTest, LongFilesAndLongPaddingNeverOverflow) {
    // Starting at 0 keeps padding out of it, so the largest number of points allowed is tested by
    // itself; one more is refused below and g.nx stays at the earlier count.
    ASSERT_EQ(FVreadSimple1D(file("full.txt", curve(kSimple1DMaxPoints, 0.0, 0.001)), 5), 1);
    EXPECT_EQ(g.nx, kSimple1DMaxPoints);

    const std::string p = file("long.txt", curve(kSimple1DMaxPoints + 1, 0.0, 0.001));
    forms::clearMessages();
    EXPECT_EQ(FVreadSimple1D(p, 5), 10);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "The file " + p + " is not a simple 1D file:\n\rit holds more than 1000 points");
    EXPECT_EQ(g.nx, kSimple1DMaxPoints);

    // A first point 100000 steps away from 0: the padding stops where the curve arrays end.
    ASSERT_EQ(FVreadSimple1D(file("far.txt", curve(100, 100.0, 0.001)), 5), 1);
    EXPECT_EQ(g.nx, kSimple1DMaxCurve);
    // The 100 points of the file fill the last 100 places, so the first is at the maximum less 99
    // and the last has intensity 100 / 100 = 1.
    EXPECT_EQ(g.bufferx(kSimple1DMaxCurve - 99), 100.0f);
    EXPECT_EQ(g.buffer(kSimple1DMaxCurve), 1.0f);
}

TEST_F(Simple1DTest, MalformedFilesAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        std::string text;
        std::string why;
    };
    // A comma ends an item, so "0,01 5 0,1" fails at its first item, "0". 1e39 is beyond the
    // largest float, about 3.4e38, and counts as no number.
    const Case cases[] = {
        {"empty", "", "it holds no point"},
        {"blank lines only", "\r\n  \r\n", "it holds no point"},
        {"two numbers", "0.01 5 0.1\r\n0.02 4\r\n", "its point 2 \"0.02 4\" does not hold three numbers"},
        {"a header line", "Q I dI\r\n0.01 5 0.1\r\n", "its point 1 \"Q I dI\" holds \"Q\", not a number"},
        {"a decimal comma", "0,01 5 0,1\r\n", "its point 1 \"0\" does not hold three numbers"},
        {"a number too large", "0.01 1e39 1\r\n", "its point 1 \"0.01 1e39 1\" holds \"1e39\", not a number"},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        // Marks of an earlier read: a refused file must leave both the point count and the buffer
        // size as set here.
        g.nx = 77;
        g.buffer.redim(1, 3, 5.0f);
        const std::string p = file("bad.txt", c.text);
        EXPECT_EQ(FVreadSimple1D(p, 5), 10) << c.what;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.what;
        EXPECT_EQ(forms::shownMessages()[0], "The file " + p + " is not a simple 1D file:\n\r" + c.why);
        EXPECT_EQ(g.nx, 77) << c.what;
        EXPECT_EQ(g.buffer.size(), 3) << c.what;
    }
    forms::clearMessages();
    EXPECT_EQ(FVreadSimple1D(path("tmp/none.txt"), 5), 11);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + path("tmp/none.txt"));
}

// The batch correction writes the curves of the Berlin source as "q, I, e, 0" lines: each line is one
// point. Items that hold three numbers each stay points of their own, several to a line.
TEST_F(Simple1DTest, CommaSeparatedNumbersOfALineAreOnePoint) {
    // The first two lines give one point each and their fourth number is dropped; the third holds
    // two items of three numbers and gives two, so four points in all.
    ASSERT_EQ(FVreadSimple1D(file("berlin_1d.txt", "1.000e-02, 5.000e+00, 1.000e-01,  0.000e+00\r\n"
                                                   "2.000e-02, 4.000e+00, 2.000e-01,  0.000e+00\r\n"
                                                   "0.03 3 0.3, 0.04 2 0.4\r\n"),
                             5),
              1);
    EXPECT_EQ(g.nx, 4);
    EXPECT_FLOAT_EQ(g.bufferx(1), 0.01f);
    EXPECT_FLOAT_EQ(g.buffer(2), 4.0f);
    EXPECT_FLOAT_EQ(g.bufferu(3), 0.3f);
    EXPECT_FLOAT_EQ(g.buffer(4), 2.0f);
}
