#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "results/result_units.h"
#include "state/program_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const std::string kUnits[] = {units::kCell, units::kInvA, units::kA, units::kMicrometer};

// A detector image at 6 Å whose cells are 0.01 Å-1 apart near the centre (64.5, 64).
class ResultUnits : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        g.idimf = 2;
        g.iiq = 1;
        g.pil = 2 * kPi / 6;
        g.ratioCellDist = 0.01 / g.pil;
        g.centreXY(1) = 64.5;
        g.centreXY(2) = 64;
    }
    void TearDown() override { g = ProgramState{}; }
    static double q(double x, int code) {
        const double c = code == 1 ? 64.5 : code == 2 ? 64 : 0;
        return g.pil * std::sin(g.ratioCellDist * (x - c));
    }
};

TEST_F(ResultUnits, AWidthOfTwoCellsIsFiftyAngstromOrFiveThousandthsOfAMicrometre) {
    EXPECT_FLOAT_EQ(units::toShown(2, 5, units::kCell), 2);
    EXPECT_FLOAT_EQ(units::toShown(2, 5, units::kInvA), 0.02f);
    EXPECT_FLOAT_EQ(units::toShown(2, 5, units::kA), 50);
    EXPECT_FLOAT_EQ(units::toShown(2, 5, units::kMicrometer), 5e-3f);
    // Positions are 2 pi / Q in Angstrom in both real-space units.
    const float x0 = 64.5f + 20;
    EXPECT_NEAR(units::toShown(x0, 1, units::kA), 2 * kPi / q(x0, 1), 1e-3);
    EXPECT_FLOAT_EQ(units::toShown(x0, 1, units::kMicrometer), units::toShown(x0, 1, units::kA));
    // A Q of 0 shows as 0.
    EXPECT_EQ(units::toShown(64.5f, 1, units::kA), 0);
    EXPECT_EQ(units::toShown(0, 5, units::kMicrometer), 0);
}

TEST_F(ResultUnits, TypedValuesGoBackByTheExactInverseOfTheDisplay) {
    // Micrometre values used to reach the fit as cells; now every unit returns to the cell shown.
    const int codes[] = {1, 2, 3, 5, 31, 33, 41, 44, 46};
    const float cells[] = {3.5f, 70, 120.25f, 0.75f};
    for (const std::string& unit : kUnits)
        for (int code : codes)
            for (float x : cells) {
                const float shown = units::toShown(x, static_cast<int16_t>(code), unit);
                const std::optional<float> back = units::toModel(shown, static_cast<int16_t>(code), unit);
                ASSERT_TRUE(back) << unit << " code " << code << " x " << x;
                EXPECT_NEAR(*back, x, 2e-4 * std::abs(x) + 2e-4) << unit << " code " << code;
            }
    EXPECT_NEAR(*units::toModel(50, 5, units::kA), 2, 1e-6);
    EXPECT_NEAR(*units::toModel(5e-3f, 5, units::kMicrometer), 2, 1e-6);
    // A position typed in Q is the cell whose Q it is.
    EXPECT_NEAR(*units::toModel(0.1f, 2, units::kInvA), 64 + std::asin(0.1 / g.pil) / g.ratioCellDist, 1e-3);
    // A typed 0 stands for Q = 0: the beam centre, or no width.
    EXPECT_FLOAT_EQ(*units::toModel(0, 1, units::kA), 64.5f);
    EXPECT_EQ(*units::toModel(0, 5, units::kMicrometer), 0);
}

// What has no length (angles, exponents, intensities, ratios, factors, distribution widths, numbers) reads
// and is taken back as it is in every unit, on detector data and on a curve read from a file.
TEST_F(ResultUnits, UnconvertedCodesKeepTheirValueBothWays) {
    const int kept[] = {
        0,  4,  6,  7,  8,  9,  10, 11, 12, // angle, angular width, exponent, centre, background, ...
        13, 14, 15, 16, 17, 18, 19, 20,     // distribution widths
        22, 24, 25, 26, 28, 29,             // number, dens_ratio, older ellipsoid and cylinder codes, angles
        35, 36,                             // ratio_R, ratio_L
        37, 38, 39, 40,                     // factor, factor_R, factor_L, factor_RL
        43,                                 // alpha
        45,                                 // axial_ratio
    };
    for (int16_t idimf : {2, 1})
        for (const std::string& unit : kUnits)
            for (int code : kept) {
                SCOPED_TRACE(unit + " code " + std::to_string(code) + " idimf " + std::to_string(idimf));
                g.idimf = idimf;
                EXPECT_EQ(units::toShown(2.0f, static_cast<int16_t>(code), unit), 2.0f);
                EXPECT_EQ(*units::toModel(2.0f, static_cast<int16_t>(code), unit), 2.0f);
                EXPECT_FLOAT_EQ(units::shownError(2.0f, 0.25f, static_cast<int16_t>(code), unit), 0.25f);
            }
}

// Every width (reciprocal of a length) reads as that length in "A unit", whatever its name.
TEST_F(ResultUnits, EveryWidthCodeReadsAsALength) {
    for (int code : {5, 31, 32, 33, 34, 41, 42, 44, 46}) {
        SCOPED_TRACE(code);
        EXPECT_FLOAT_EQ(units::toShown(2, static_cast<int16_t>(code), units::kA), 50);
        EXPECT_NEAR(*units::toModel(50, static_cast<int16_t>(code), units::kA), 2, 1e-6);
    }
}

// A curve read from a file holds its widths and positions over Q: "A unit" and "micrometer" show a width's
// length 1 / Q and a position's spacing 2 pi / Q, as on detector data, and a length typed there is taken
// back by the same rule; "A-1 unit" (and "cell unit", which has no cells to show) leave them as fitted.
TEST_F(ResultUnits, CurvesReadShowLengthsOverQ) {
    g.idimf = 1;
    struct Case {
        const char* unit;
        int code;
        float shown; // of the value 0.02
    } cases[] = {
        {units::kInvA, 5, 0.02f},
        {units::kInvA, 1, 0.02f},
        {units::kCell, 5, 0.02f},
        {units::kA, 5, 50},
        {units::kA, 31, 50},
        {units::kA, 1, 100 * kPi},
        {units::kA, 10, 0.02f},
        {units::kMicrometer, 5, 0.005f},
        {units::kMicrometer, 3, 100 * kPi},
        {units::kA, 3, 100 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " code " + std::to_string(c.code));
        const auto code = static_cast<int16_t>(c.code);
        EXPECT_FLOAT_EQ(units::toShown(0.02f, code, c.unit), c.shown);
        EXPECT_NEAR(*units::toModel(c.shown, code, c.unit), 0.02f, 1e-8);
    }
    EXPECT_NEAR(units::shownError(0.02f, 0.001f, 5, units::kA), 1 / 0.02 - 1 / 0.021, 1e-3);
}

TEST_F(ResultUnits, ValuesWithNoCellAreRefused) {
    EXPECT_FALSE(units::toModel(2.0f, 1, units::kInvA)); // beyond 2 pi / wavelength
    EXPECT_FALSE(units::toModel(1.0f, 2, units::kA));    // Q = 2 pi
    EXPECT_FALSE(units::toModel(NAN, 5, units::kA));
    EXPECT_FALSE(units::toModel(INFINITY, 10, units::kCell));
    g.pil = 0;
    EXPECT_FALSE(units::toModel(0.02f, 5, units::kInvA));
}

TEST_F(ResultUnits, ErrorsAreCarriedThroughTheConversionNotScaledByTheRelativeError) {
    // Near the centre a relative error of the cell coordinate says nothing about the error of Q.
    const float x = 64.6f, s = 0.5f;
    EXPECT_NEAR(units::shownError(x, s, 1, units::kInvA), std::abs(q(x + s, 1) - q(x, 1)), 1e-7);
    EXPECT_NEAR(units::shownError(x + 30, s, 2, units::kA),
                std::abs(2 * kPi / q(x + s + 30, 2) - 2 * kPi / q(x + 30, 2)), 1e-2);
    EXPECT_NEAR(units::shownError(2, 0.2f, 5, units::kMicrometer), (1 / 0.02 - 1 / 0.022) / 10000, 1e-7);
    EXPECT_FLOAT_EQ(units::shownError(2, -0.2f, 10, units::kA), 0.2f);
    EXPECT_FLOAT_EQ(units::shownError(2, 0.2f, 5, units::kCell), 0.2f);
}

// Errors show at least two significant digits in every unit and scale, and never fewer than three
// decimals; an error too small for ten decimals takes its own exponent.
TEST(ResultErrorText, ErrorsKeepTheirSignificantDigits) {
    const struct {
        double scaled;
        const char* exponent;
        const char* text;
    } cases[] = {
        {0.5, "", "0.500"},
        {12.3456, "", "12.346"},
        {123456, "", "123456.000"},
        {0, "", "0.000"},
        {0.0123, "", "0.012"},
        {0.0003, "", "0.00030"},      // a width error in micrometres
        {0.0034, "E-3", "0.0034E-3"}, // a width error in A-1, in the thousandths of its end value
        {0.0005, "E3", "0.00050E3"},  // an intensity error in the thousands of its end value
        {0.00000000123, "", "0.0000000012"},
        {1.234e-12, "E-3", "1.2E-15"},
        {9.97e-12, "", "1.0E-11"},
        // An error whose digits would run past the column takes its own exponent too.
        {8.5368e25, "", "8.5E25"},
        {1.234e20, "E-3", "1.2E17"},
        {1234567890, "", "1234568000"}, // up to the column's width, as it is
    };
    for (const auto& c : cases) EXPECT_EQ(units::errorText(c.scaled, c.exponent), c.text) << c.scaled;
}

// A one-dimensional model over a regrouped curve shown through a transform keeps its values in that
// abscissa: the button names it as the graph settings do, and stays on it.
TEST_F(ResultUnits, OverATransformedAbscissaTheButtonNamesIt) {
    g.idimfunc = 1;
    g.iiq = 2;
    const std::pair<int16_t, const char*> graphs[] = {
        {1, units::kA}, {2, "Q*Q unit"}, {5, "1/Q unit"}, {7, "ln(Q) unit"}};
    for (const auto& [iscalAbs, caption] : graphs) {
        g.iscalAbs = iscalAbs;
        EXPECT_EQ(units::buttonCaption(units::kA), caption) << iscalAbs;
        EXPECT_EQ(units::nextUnit(units::kA, 2), iscalAbs == 1 ? units::kMicrometer : units::kA) << iscalAbs;
    }
}

TEST(ResultUnitsButton, TwoDimensionalDataCycleAllFourUnitsCurvesAlternate) {
    std::string u = units::kCell;
    const char* expected[] = {units::kInvA, units::kA, units::kMicrometer, units::kCell};
    for (const char* e : expected) EXPECT_EQ(u = units::nextUnit(u, 2), e);
    u = units::kInvA;
    for (const char* e : {units::kA, units::kInvA, units::kA}) EXPECT_EQ(u = units::nextUnit(u, 1), e);
    EXPECT_EQ(units::nextUnit(units::kMicrometer, 1), units::kInvA);
    const std::pair<const char*, int> places[] = {
        {units::kCell, 3}, {units::kInvA, 6}, {units::kA, 1}, {units::kMicrometer, 1}};
    for (const auto& [unit, n] : places) EXPECT_EQ(units::firstPlaces(unit), n) << unit;
}

} // namespace
