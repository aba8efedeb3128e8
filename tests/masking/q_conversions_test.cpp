/*
 * Checks the conversions between detector cells and momentum transfer Q, the transforms of plot
 * axes and error bars, and the choice of the current data file. The code under test works on the
 * global g, so a test fills g, calls a function and compares the returned value or, for
 * setCurveFile, the fields left in g. Since g outlives a test, each one starts by resetting it,
 * directly or through detector(). Within a test the order of lines matters, as later checks build
 * on the state set before them. Values per file sit at Nbc plus the file number, Y centres 20
 * places further.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "masking/curve_file.h"
#include "masking/q_conversions.h"
#include "state/program_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A detector image of 5 mm cells at 2000 mm, 6 Å, file 1 centred at (64.5, 64).
void detector() {
    // The reset must come first, or settings of an earlier test would leak into this one.
    g = ProgramState{};
    g.idimf = g.idimformat = 2;
    g.Nbc = 4;
    g.pil = 2 * kPi / 6;
    g.ratioCellDist = 5.0 / 2000;
    g.Centre(g.Nbc + 1) = 64.5f;
    g.Centre(g.Nbc + 1 + 20) = 64;
    // The centre is held twice, per file in Centre and as the one in use in centreXY; both must
    // agree here.
    g.centreXY(1) = 64.5;
    g.centreXY(2) = 64;
}

} // namespace

TEST(QConversions, PixelQIsFourPiOverLambdaTimesTheSineOfHalfTheScatteringAngle) {
    detector();
    struct Case {
        float X, Y;
    } cases[] = {{64.5f, 64}, {74.5f, 64}, {64.5f, 20}, {1, 1}, {128, 128}, {100.25f, 30.5f}};
    for (const Case& c : cases) {
        const double rho = std::hypot(c.X - 64.5, c.Y - 64.0);
        // At (74.5, 64) rho is 10 cells, so the tangent is 0.025 and Q about 0.02617.
        const double expected = 4 * kPi / 6 * std::sin(0.5 * std::atan(rho * 5.0 / 2000));
        const float q = pixToQxy(0, c.X, c.Y, 3, 2, 1.0f, 1);
        // The absolute 1e-9 matters for the centre cell, where the expected Q is 0 and a relative
        // tolerance would vanish.
        EXPECT_NEAR(q, expected, 2e-6 * expected + 1e-9) << c.X << "," << c.Y;
        // Qx and Qy follow the direction of the cell from the centre.
        const float qx = pixToQxy(0, c.X, c.Y, 1, 2, 1.0f, 1), qy = pixToQxy(0, c.X, c.Y, 2, 2, 1.0f, 1);
        EXPECT_EQ(qx == 0, c.X == 64.5f);
        EXPECT_EQ(qy == 0, c.Y == 64);
        EXPECT_LE(std::hypot(qx, qy), q * (1 + 1e-6));
    }
    EXPECT_EQ(pixToQxy(0, 64.5f, 64, 1, 2, 1, 1), 0.0f);
    EXPECT_EQ(pixToQxy(0, 64.5f, 64, 2, 2, 1, 1), 0.0f);
    EXPECT_EQ(pixToQxy(0, 64.5f, 64, 3, 2, 1, 1), 0.0f);
    // Component 4 and mode 1 hand the value back; an unknown component gives 0.
    EXPECT_EQ(pixToQxy(17.5f, 10, 10, 4, 2, 1, 1), 17.5f);
    EXPECT_EQ(pixToQxy(17.5f, 10, 10, 3, 1, 1, 1), 17.5f);
    EXPECT_EQ(pixToQxy(17.5f, 10, 10, 9, 2, 1, 1), 0.0f);
}

TEST(QConversions, CellToQAndBackAlongEachAxis) {
    detector();
    for (int16_t axis : {1, 2})
        for (float x : {1.0f, 20.0f, 64.0f, 70.5f, 128.0f}) {
            const float q = cellToQ(x, axis, 2);
            EXPECT_NEAR(qToCell(q, axis, 2), x, 2e-3) << axis << " " << x;
        }
    EXPECT_EQ(cellToQ(64.5f, 1, 2), 0.0f);
    // Angles and cell units pass unchanged.
    EXPECT_EQ(cellToQ(33, 4, 2), 33.0f);
    EXPECT_EQ(cellToQ(33, 1, 1), 33.0f);
    EXPECT_EQ(qToCell(0.5f, 4, 2), 0.5f);
    // Beyond the largest Q the arcsine answers 0: the centre.
    EXPECT_EQ(qToCell(static_cast<float>(g.pil * 2), 1, 2), 64.5f);
    // Widths: the linear pair is exact both ways.
    EXPECT_NEAR(qToCellLin(cellToQlin(12.5f)), 12.5f, 1e-5);
    // With pil at 0 there is no scale to divide by: both inverses answer 0, and qToCell does not
    // fall back to the centre 64.5.
    g.pil = 0;
    EXPECT_EQ(qToCell(0.01f, 1, 2), 0.0f);
    EXPECT_EQ(qToCellLin(0.01f), 0.0f);
}

TEST(QConversions, OneDimensionalDataReadTheirAbscissae) {
    g = ProgramState{};
    g.idimf = g.idimformat = 1;
    for (int i = 1; i <= 5; ++i) g.absPoint(i) = 0.01 * i;
    // Cell numbers below 1 have no abscissa and give 0.
    EXPECT_EQ(cellToQ(0, 3, 2), 0.0f);
    EXPECT_EQ(cellToQ(-2, 3, 2), 0.0f);
    EXPECT_EQ(cellToQ(3, 3, 2), 0.03f);
    EXPECT_EQ(cellToQ(2.6f, 3, 2), 0.03f); // whole(x + 0.1)
    // The inverse gives 0 for one-dimensional data, even for a value present in the table.
    EXPECT_EQ(qToCell(0.02f, 3, 2), 0.0f);
    EXPECT_EQ(pixToQxy(0.7f, 3, 0, 3, 2, 1, 1), 0.7f);
    // The point comes from g.k and not from the cell argument: the call with 9 reads absPoint(4),
    // 0.04.
    g.k = 4;
    EXPECT_EQ(cellToUnit(9, 3, 2, 0, 1, 1), 0.04f);
    EXPECT_EQ(cellToUnit(9, 3, 1, 0, 1, 1), 9.0f);
    EXPECT_EQ(cellToUnit(9, 3, 3, 0, 1, 1), 0.0f);
}

TEST(QConversions, CellToUnitTakesEachFilesOwnCentreWhenTheFilesKeepTheirs) {
    detector();
    g.Centre(g.Nbc + 2) = 60;
    const double step = g.ratioCellDist * g.pil;
    // File 2 is asked for, yet with imultq unset the distance is 74.5 - 64.5 = 10 cells from the
    // centre in use. The conversion is linear, without the arctangent and sine of pixToQxy.
    EXPECT_FLOAT_EQ(cellToUnit(74.5f, 1, 2, 0, 1, 2), static_cast<float>(10 * step));
    g.imultq = 3;
    // Now file 2's own centre counts: 74.5 - 60 = 14.5 cells. The doubling goes with the fifth
    // argument, raised from 1 to 2.
    EXPECT_FLOAT_EQ(cellToUnit(74.5f, 1, 2, 0, 2, 2), static_cast<float>(14.5 * step * 2));
    EXPECT_EQ(cellToUnit(74.5f, 4, 2, 0, 1, 2), 74.5f);
    EXPECT_EQ(cellToUnit(74.5f, 1, 1, 0, 1, 2), 74.5f);
}

TEST(QConversions, AxisTransforms) {
    g = ProgramState{};
    // Abscissae: a value near 0 is taken as +1e-6, whatever its sign.
    EXPECT_DOUBLE_EQ(absTransform(0, 5, 1, 2, 0), 2 / static_cast<double>(1e-6f));
    EXPECT_DOUBLE_EQ(absTransform(-0.5e-6f, 7, 1, 3, 0), 3 * std::log(static_cast<double>(1e-6f)));
    // The logarithm is taken of the magnitude and the sign put back in front, whereas kind 6 below
    // drops the sign.
    EXPECT_DOUBLE_EQ(absTransform(-2, 7, 1, 1, 0), -std::log(2.0));
    EXPECT_DOUBLE_EQ(absTransform(3, 2, 1, 1, 0), 9);
    EXPECT_DOUBLE_EQ(absTransform(-2, 6, 1, 1, 1.5f), std::pow(2.0, 1.5));
    EXPECT_EQ(absTransform(3, 2, 0, 1, 0), 0.0);
    EXPECT_EQ(absTransform(3, 9, 1, 1, 0), 0.0);

    // Ordinates: kind 1 keeps the background, the others remove it when asked.
    g.bckGraph = 1;
    g.ibacksub = 1;
    EXPECT_DOUBLE_EQ(ordTransform(5, 1, 0.1f), 5);
    // (5 - 1)^2 = 16: the background removed is bckGraph, not the third argument.
    EXPECT_DOUBLE_EQ(ordTransform(5, 2, 0.1f), 16);
    EXPECT_DOUBLE_EQ(ordTransform(5, 6, 0.5f), 0.25 * 4);
    EXPECT_DOUBLE_EQ(ordTransform(1, 3, 0.5f), 1e5); // I - background = 0: held at 1e-5
    g.ibacksub = 0;
    EXPECT_DOUBLE_EQ(ordTransform(5, 2, 0.1f), 25);
    EXPECT_DOUBLE_EQ(ordTransform(0, 1, 0.1f), static_cast<double>(1e-5f));
    EXPECT_DOUBLE_EQ(ordTransform(-std::exp(1.0f), 4, 0.1f), -std::log(static_cast<double>(std::exp(1.0f))));

    // Error bars: 0 without intensity, the slope of the transform otherwise.
    for (int16_t kind = 1; kind <= 9; ++kind) EXPECT_EQ(errTransform(4, 0, kind, 0.3f), 0.0) << kind;
    // With no background the intensity stays 5. The first argument is a variance, so 4 means an
    // error of 2, and kind 2 gives 2 x 5 x 2 = 20.
    g.bckGraph = 0;
    EXPECT_DOUBLE_EQ(errTransform(4, 5, 1, 0.3f), 2);
    EXPECT_DOUBLE_EQ(errTransform(4, 5, 2, 0.3f), 20);
    EXPECT_DOUBLE_EQ(errTransform(4, 5, 3, 0.3f), 2.0 / 25);
    EXPECT_DOUBLE_EQ(errTransform(4, 5, 4, 0.3f), 2.0 / 5);
    EXPECT_NEAR(errTransform(4, 5, 7, 0.3f), 2 * 0.09, 1e-7);
}

TEST(CurveFile, TheCurrentFileSetsItsCentreAndItsRatiosToTheFirst) {
    detector();
    g.binning = 1;
    g.Ecell = 5;
    g.Wav(g.Nbc + 1) = 6;
    g.Dist(g.Nbc + 1) = 2000;
    g.Wav(g.Nbc + 2) = 12;
    g.Dist(g.Nbc + 2) = 8000;
    g.Centre(g.Nbc + 2) = 60;
    g.Centre(g.Nbc + 2 + 20) = 0; // a zero coordinate: the centre in use stays

    EXPECT_EQ(setCurveFile(1), 0);
    EXPECT_EQ(g.jfich, 1);
    EXPECT_EQ(g.isamp, g.Nbc + 1);
    // 2000 mm over 5 mm cells: distances are held in cells.
    EXPECT_DOUBLE_EQ(g.distRef, 400);
    EXPECT_DOUBLE_EQ(g.ratioWD, 1);

    // Marker values that neither file has, so that a centre taken even partly from file 2 (X = 60)
    // would show.
    g.centreXY(1) = 11;
    g.centreXY(2) = 12;
    EXPECT_EQ(setCurveFile(2), 0);
    EXPECT_DOUBLE_EQ(g.centreXY(1), 11);
    EXPECT_DOUBLE_EQ(g.centreXY(2), 12);
    EXPECT_DOUBLE_EQ(g.distCur, 1600);
    EXPECT_DOUBLE_EQ(g.distRef, 400);
    EXPECT_DOUBLE_EQ(g.ratioWavel, 0.5);
    EXPECT_DOUBLE_EQ(g.ratioDist, 0.25);
    // 6/12 = 0.5 for the wavelengths times 400/1600 = 0.25 for the distances.
    EXPECT_DOUBLE_EQ(g.ratioWD, 0.125);

    // A file without wavelength: no ratio; one-dimensional data: never a ratio.
    g.Wav(g.Nbc + 3) = 0;
    // File 2 left 0.125 in ratioWD, so the check also proves that the old ratio is cleared.
    setCurveFile(3);
    EXPECT_DOUBLE_EQ(g.ratioWD, 1);
    g.idimformat = 1;
    setCurveFile(2);
    EXPECT_DOUBLE_EQ(g.ratioWavel, 1);
    EXPECT_DOUBLE_EQ(g.ratioDist, 1);
}
