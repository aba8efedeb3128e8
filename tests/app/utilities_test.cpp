#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

#include "app/utilities.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

constexpr double pi = std::numbers::pi;

TEST(Utilities, SafeAsinIsSingleAndZeroOutsideItsDomain) {
    EXPECT_EQ(safeAsin(1), 1.5707964f);
    EXPECT_EQ(safeAsin(-1), -1.5707964f);
    EXPECT_EQ(safeAsin(0.5f), static_cast<float>(pi / 6));
    EXPECT_EQ(safeAsin(-0.5f), static_cast<float>(-pi / 6));
    EXPECT_EQ(safeAsin(0), 0);
    EXPECT_EQ(safeAsin(1.0001f), 0);
    EXPECT_EQ(safeAsin(-2), 0);
    EXPECT_EQ(safeAsin(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Utilities, AngleOfFollowsAtan2WithSinglePiInTheUpperLeftSector) {
    // Points all round the circle, on the sector borders and between them.
    const double single_pi = 3.1415927410125732;
    for (int deg = -179; deg <= 180; ++deg) {
        for (double r : {0.5, 3.0}) {
            double y = r * std::sin(deg * pi / 180), x = r * std::cos(deg * pi / 180);
            if (std::abs(y) < 1e-12) y = 0;
            SCOPED_TRACE("y " + std::to_string(y) + " x " + std::to_string(x));
            double expected = std::atan2(y, x);
            if (y > 0 && x <= -y) expected += single_pi - pi; // [3pi/4, pi): pi taken as a single float
            if (y == 0 && x < 0) expected = -pi;              // the negative x axis belongs to -pi
            EXPECT_NEAR(angleOf(y, x), expected, 1e-13);
        }
    }
    EXPECT_NEAR(angleOf(1, 1), pi / 4, 1e-14);
    EXPECT_NEAR(angleOf(1, -1), single_pi - pi / 4, 1e-14);
    EXPECT_NEAR(angleOf(-1, -1), -3 * pi / 4, 1e-14);
    EXPECT_NEAR(angleOf(0, -1), -pi, 1e-14);
    EXPECT_NEAR(angleOf(-1, 0), -pi / 2, 1e-14);
    EXPECT_EQ(angleOf(0, 2), 0);
}

TEST(Utilities, SafeExpCapsItsArguments) {
    const struct {
        double x, result;
    } cases[] = {
        {0.005, std::exp(0.005)},
        {-0.005, std::exp(-0.005)},
        {0.0049, std::exp(0.0049)},
        {-0.0049, std::exp(-0.0049)},
        {0, 1},
        {200, 1E75},
        {1000, 1E75},
        {-200, 0},
        {-1000, 0},
        {1, std::exp(1)},
        {199, std::exp(199)}, // above the cap: only 200 and more are capped
    };
    for (const auto& c : cases) EXPECT_EQ(safeExp(c.x), c.result) << c.x;
    EXPECT_GT(safeExp(199), 1E75);
    // Smooth through 0: no flat step of 1 about it (a Gaussian factor exp(-y^2) of a small y is below 1).
    for (double x = -0.02; x <= 0.02; x += 0.0005) EXPECT_EQ(safeExp(x), std::exp(x)) << x;
}

TEST(Utilities, PixelIndexIsColumnMajorPerFile) {
    g = ProgramState{};
    g.nx = 128;
    g.ny = 128;
    EXPECT_EQ(pixelIndex(1, 1, 1), 1);
    EXPECT_EQ(pixelIndex(2, 1, 1), 129);
    EXPECT_EQ(pixelIndex(1, 2, 1), 2);
    EXPECT_EQ(pixelIndex(128, 128, 1), 16384);
    EXPECT_EQ(pixelIndex(1, 1, 2), 16385);
    g.nx = 7; // a curve: one row
    g.ny = 1;
    for (int16_t x = 1; x <= 7; ++x) EXPECT_EQ(pixelIndex(x, 1, 1), x);
    EXPECT_EQ(pixelIndex(3, 1, 2), 10);
}

TEST(Utilities, PixelIndexBeyondTheIntegerRangeIsZero) {
    EXPECT_EQ(pixelIndex(1, 1, 2, 46340, 46340), 46340 * 46340 + 1); // still fits
    EXPECT_EQ(pixelIndex(1, 1, 2, 46341, 46341), 0);
    EXPECT_EQ(pixelIndex(1, 1, 32767, 100000, 100000), 0);
    const int32_t big = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(pixelIndex(32767, 32767, 32767, big, big), 0); // beyond even 64 bits on the way
}

TEST(Utilities, SignedSubwordTakesFieldsExactly) {
    const int32_t word = 52 | 128 << 8 | 18 << 16; // bytes 52, 128, 18, 0 from the least significant
    EXPECT_EQ(signedSubword(word, 1, 3), word);
    EXPECT_EQ(signedSubword(word, 4, 1), 52);
    EXPECT_EQ(signedSubword(word, 4, 2), 128);
    EXPECT_EQ(signedSubword(word, 4, 3), 18);
    EXPECT_EQ(signedSubword(word, 4, 4), 0);
    EXPECT_EQ(signedSubword(word, 4, 5), 0);
    EXPECT_EQ(signedSubword(word, 4, 0), 0);
    EXPECT_EQ(signedSubword(word, 2, 1), 32820);
    EXPECT_EQ(signedSubword(word, 2, 2), 18);
    EXPECT_EQ(signedSubword(word, 2, 7), 18);
    EXPECT_EQ(signedSubword(word, 3, 1), 0);
    // With the top bit set the fields stay unsigned counts.
    const auto top = static_cast<int32_t>(0xFF818000u);
    EXPECT_EQ(signedSubword(top, 2, 1), 32768);
    EXPECT_EQ(signedSubword(top, 2, 2), 65409);
    EXPECT_EQ(signedSubword(top, 4, 2), 128);
    EXPECT_EQ(signedSubword(top, 4, 4), 255);
}

TEST(Utilities, FileAndDirectoryTestsTellThemApart) {
    namespace fs = std::filesystem;
    const std::string dir = ownTempFolder("vraq_util"), file = dir + "/a.txt";
    std::ofstream(file) << "x";

    EXPECT_FALSE(fileExists(dir));
    EXPECT_TRUE(dirExists(dir));
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(dirExists(file));
    for (const std::string& p : {std::string(), dir + "/missing.txt", file + "/below"}) {
        EXPECT_FALSE(fileExists(p)) << p;
        EXPECT_FALSE(dirExists(p)) << p;
    }
    // A device or a pipe is no data file: reading it would not end.
    EXPECT_FALSE(fileExists("/dev/zero"));
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(fileExists(dir + "/pipe"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
