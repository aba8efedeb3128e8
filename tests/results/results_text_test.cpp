#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "results/result_units.h"
#include "results/results_text.h"
#include "state/program_state.h"

namespace {

struct ScaleCase {
    bool first;
    float start, end;
    const char *startText, *endText, *exponent;
    float shownEnd;
};

TEST(ResultsText, FunctionValuesAreScaledByThousandsWithTheirExponent) {
    const ScaleCase cases[] = {
        {true, 12345.6f, 12345.6f, "12.34E3", "12.34E3", "E3", 12.3456f},
        {true, 2.5e6f, 2.5e6f, "2.500E6", "2.500E6", "E6", 2.5f},
        {true, 950, 950, "950.000", "950.000", "", 950},
        {true, 2.5e8f, 1, "250.0E6", "0.0E6", "E6", 1e-6f}, // the larger value decides the decimals
        {false, 0.00123f, 0.00123f, "1.230E-3", "1.230E-3", "E-3", 1.23f},
        {false, 2e-7f, 2e-7f, "200.0E-9", "200.0E-9", "E-9", 200},
        {false, 0.5f, 0.005f, "500.0E-3", "5.000E-3", "E-3", 5}, // one small value is enough
        {false, 0.5f, -0.005f, "0.500", "-0.005", "", -0.005f},  // a negative value is not small
        // Values whose digits would run past their column (a width over a Q near 1E+30, a large negative
        // intensity) go to thousands, millions, ... as a large intensity does.
        {false, 7.666665e29f, 6.667436e29f, "766.7E27", "666.7E27", "E27", 666.7436f},
        {true, -2e30f, -2e30f, "-2.00E30", "-2.00E30", "E30", -2},
    };
    for (const ScaleCase& c : cases) {
        const rtext::Scaled s =
            c.first ? rtext::scaleFirst(c.start, c.end, 3) : rtext::scaleOther(c.start, c.end);
        EXPECT_EQ(s.start, c.startText) << c.start;
        EXPECT_EQ(s.end, c.endText) << c.end;
        EXPECT_EQ(s.exponent, c.exponent) << c.start;
        EXPECT_NEAR(s.shownEnd, c.shownEnd, 1e-4 * std::fabs(c.shownEnd)) << c.end;
        EXPECT_NEAR(s.shownEnd, c.end * s.factor, 1e-4 * std::fabs(c.shownEnd)) << c.end;
    }
    // The unit's decimals stay when nothing is scaled.
    EXPECT_EQ(rtext::scaleFirst(0.02f, 0.02f, 6).end, "0.020000");
    // The smallest single-precision values still end in a finite number of steps.
    EXPECT_EQ(rtext::scaleOther(1e-44f, 1e-44f).exponent, "E-45");
}

TEST(ResultsText, BackgroundKhi2AndStatusTexts) {
    const rtext::Scaled low = rtext::scaleBackground(0.05f, 0.05f, true);
    EXPECT_EQ(low.start, "50.0E-3");
    EXPECT_EQ(low.end, "50.00E-3");
    EXPECT_EQ(low.exponent, ""); // the error of a background row has no exponent
    EXPECT_EQ(rtext::scaleBackground(2.5f, 2.5f, true).end, "2.50");
    EXPECT_EQ(rtext::scaleBackground(0.05f, 0.05f, false).end, "0.05"); // other background rows as they are

    EXPECT_EQ(rtext::scaleBackground(1e30f, 1e30f, false).end, "1.000E30");

    EXPECT_EQ(rtext::khi2Field(1.23456f), "     1.235");
    EXPECT_EQ(rtext::ratioField(1.23456f), "    1.235");
    // A khi2 the column cannot show in fixed decimals, or a single cannot hold (one point of an error of
    // 1E-30), is shown in its exponent form; up to 1E+11 the decimals stay.
    EXPECT_EQ(rtext::khi2Field(12345678.9), "12345680.00");
    EXPECT_EQ(rtext::khi2Field(2e11), "     2E+11");
    EXPECT_EQ(rtext::khi2Field(1.82591e58), "1.8259E+58");
    EXPECT_EQ(rtext::ratioField(-1.82591e58), "-1.83E+58");

    EXPECT_EQ(rtext::statusText(0), "");
    EXPECT_EQ(rtext::statusText(2), "the fit ends well\n\rall steps are small");
    EXPECT_EQ(rtext::statusText(7), "fit stopped");
    EXPECT_EQ(rtext::statusText(8), "");
}

// The texts sent back to the fit form read back as the value and its bounds, the low one below the high
// one: the panel's decimals where they hold the whole single float, more digits where they do not.
TEST(ResultsText, FeedbackKeepsTheValueAndTheLowLimitBelowTheHighOne) {
    struct Case {
        double value;
        bool first;
        const char *text, *low, *high;
    } const cases[] = {
        {0.0123456, true, "0.0123456", "0.0041152", "0.0370368"},
        {0.0123456, false, "0.0123456", "0.0041152", "0.0370368"},
        {-1, false, "-1.000", "-3.000", "-0.33333334"},
        {-0.5, true, "-0.5000000", "-1.5000000", "-0.16666667"},
        {12, true, "12.000", "4.000", "36.000"},
        {2.5e-5, false, "2.5E-05", "8.333333E-06", "7.5E-05"},
        {3.14159265, false, "3.1415927", "1.0471976", "9.424778"},
    };
    for (const Case& c : cases) {
        const rtext::Feedback f = rtext::feedback(c.value, c.first);
        EXPECT_EQ(f.value, c.text) << c.value;
        EXPECT_EQ(f.low, c.low) << c.value;
        EXPECT_EQ(f.high, c.high) << c.value;
        const auto back = [](const std::string& t) { return static_cast<float>(std::stod(t)); };
        const float third = static_cast<float>(c.value / 3), triple = static_cast<float>(3 * c.value);
        EXPECT_EQ(back(f.value), static_cast<float>(c.value)) << f.value;
        EXPECT_EQ(back(f.low), std::min(third, triple)) << f.low;
        EXPECT_EQ(back(f.high), std::max(third, triple)) << f.high;
    }
}

TEST(ResultsText, AWidthOfTwoCellsInRealSpaceUnits) {
    g = ProgramState{};
    g.idimf = 2;
    g.iiq = 1;
    g.pil = 1;
    g.ratioCellDist = 0.01; // 0.01 A-1 per cell
    const auto shown = [](const char* unit) {
        const float v = units::toShown(2, 5, unit);
        return rtext::scaleOther(v, v).end;
    };
    EXPECT_EQ(shown(units::kA), "50.000");
    EXPECT_EQ(shown(units::kMicrometer), "5.000E-3");
    EXPECT_EQ(shown(units::kInvA), "0.020");
}

} // namespace
