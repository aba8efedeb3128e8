#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/numtext.h"

TEST(NumText, GeneralFormsOfSingleAndDouble) {
    struct Case {
        double value;
        const char* single;
        const char* dbl;
    };
    const Case cases[] = {
        {0.5, "0.5", "0.5"},
        {-0.25, "-0.25", "-0.25"},
        {12, "12", "12"},
        {1e7, "1E+07", "10000000"},
        {1.5e-5, "1.5E-05", "1.5E-05"},
        {1e-5, "1E-05", "1E-05"},
        {1.0 / 3.0, "0.3333333", "0.333333333333333"},
        {2.5, "2.5", "2.5"},
        {1234567, "1234567", "1234567"},
        {12345678, "1.234568E+07", "12345678"},
        {0.0001, "0.0001", "0.0001"},
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1e15, "1E+15", "1E+15"},
        {123456789012345.0, "1.234568E+14", "123456789012345"},
        {1.5e20, "1.5E+20", "1.5E+20"},
        {-3e-12, "-3E-12", "-3E-12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generalSingle(static_cast<float>(c.value)), c.single) << c.value;
        EXPECT_EQ(generalDouble(c.value), c.dbl) << c.value;
    }
    // A single is written from its own value, not from the double it came from.
    EXPECT_EQ(generalSingle(0.1f), "0.1");
    EXPECT_EQ(generalDouble(static_cast<double>(0.1f)), "0.100000001490116");
}

TEST(NumText, PlainAndFixedTexts) {
    EXPECT_EQ(plainText(int16_t{-3}), "-3");
    EXPECT_EQ(plainText(2.5f), "2.5");
    EXPECT_EQ(plainText(2.5), "2.5");
    EXPECT_EQ(fixedText(3.142, 3), "3.142");
    EXPECT_EQ(fixedText(0.5, 2), "0.50");
    EXPECT_EQ(fixedText(4, 0), "4.");
    EXPECT_EQ(fixedText(-1.2, 1), "-1.2");
    EXPECT_EQ(fixedText(-0.001, 2), "0.00");
}

TEST(NumText, LinePrinterForm) {
    EXPECT_EQ(linePrinterText(0), " 0 ");
    EXPECT_EQ(linePrinterText(-7), "-7 ");
    EXPECT_EQ(linePrinterText(0.5f), " .5 ");
    EXPECT_EQ(linePrinterText(-0.5f), "-.5 ");
    EXPECT_EQ(linePrinterText(2.5), " 2.5 ");
    EXPECT_EQ(linePrinterText(1.5e-5f), " 1.5E-05 ");
}

TEST(NumText, TolerantReading) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},       {"12abc", 12},   {" .5 ", 0.5},
        {"-.5", -0.5}, {"1.5E3", 1500}, {"1.5e-2x", 0.015},
        {"1E", 1},     {"2D2", 200},    {"abc", 0},
        {"+3", 3},     {"1 000", 1000}, {"1.2.3", 1.2},
        {"1e400", 0},  {"-", 0},        {" 1.5E-05 ", 1.5e-5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(valText(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumText, StrictReading) {
    EXPECT_EQ(strictNumber(" 2.5 "), 2.5);
    EXPECT_EQ(strictNumber("-.5"), -0.5);
    EXPECT_EQ(strictNumber("1E+07"), 1e7);
    EXPECT_EQ(strictNumber("5."), 5.0);
    for (const char* bad : {"", " ", "1E", "1E5x", "1.2.3", "abc", "1 2", "-", "1e400", "E5"})
        EXPECT_FALSE(strictNumber(bad).has_value()) << '"' << bad << '"';
}

// A number in form beyond the doubles reads as an infinity above them and as a zero below them, wherever
// its point and first digit stand; what is no number in form stays none.
TEST(NumText, StrictReadingBeyondTheDoubles) {
    const double inf = HUGE_VAL;
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1e400", inf}, {"-1E999", -inf}, {"0.001e312", inf}, {"12345e-10", 12345e-10},
                 {"1e-400", 0},  {"-1e-400", 0},   {"1000e-330", 0},   {"0.0001E-320", 0},
                 {"2.5", 2.5},   {"1D400", inf},   {"0e999", 0},       {"100000000000000e300", inf}};
    for (const auto& c : cases) {
        const std::optional<double> v = strictNumberUnbounded(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
    EXPECT_TRUE(std::signbit(*strictNumberUnbounded("-1e-400")));
    for (const char* bad : {"", "1E", "inf", "NaN", "1e400x", "Infinity"})
        EXPECT_FALSE(strictNumberUnbounded(bad).has_value()) << bad;
}

// The single float of a text read strictly, whichever reader asks: a detector file's value, a context file's,
// a record's or a box's. The text of the largest single reads as it, though it lies a little beyond it.
TEST(NumText, SingleOfText) {
    const struct {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"2.5", 2.5f},
        {" 1.5E-05\t", 1.5e-5f},
        {"+5", 5.0f},
        {"1D3", 1000.0f},
        {"-.5", -0.5f},
        {"3.4028235E+38", FLT_MAX},
        {"3.40282347E+38", FLT_MAX},
        {"-3.4028235E+38", -FLT_MAX},
        {"3.5E+38", std::nullopt},
        {"1e400", std::nullopt},
        {"1e-50", 0.0f},
        {"", std::nullopt},
        {"1E", std::nullopt},
        {"1 2", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(singleOfText(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumText, LinePrinterNumbersReadBack) {
    // Values of at most seven digits come back exactly; any other comes back as the value of its text,
    // which writes the same text again.
    for (float v : {0.0f, 0.5f, -0.25f, 12.0f, 1e7f, 1.5e-5f, 123456.7f}) {
        auto back = strictNumber(linePrinterText(v));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(static_cast<float>(*back), v);
    }
    for (float v : {1.0f / 3.0f, 6.02214076e23f, -1.17549435e-38f}) {
        const float back = static_cast<float>(valText(linePrinterText(v)));
        EXPECT_EQ(linePrinterText(back), linePrinterText(v));
    }
}
