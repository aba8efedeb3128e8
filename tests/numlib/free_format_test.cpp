// The parser of lines of numbers: separators, empty fields, signs, exponents, field lengths, the count
// of numbers and each status with its message.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "free_format.h"

namespace {

std::string commas(int n) {
    return std::string(n, ',');
}
std::string at41(const std::string& text) {
    return std::string(40, ' ') + text;
}

// "0 1 2 ... 9 0 1 ...": n numbers, the k-th (from 1) being (k - 1) mod 10.
std::string digits(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += std::to_string(k % 10) + (k + 1 < n ? " " : "");
    return s;
}

struct Case {
    std::string line;
    std::vector<float> values; // elements 1 to values.size(); the other elements but the 40th are 0
    float element40;           // the count, or the 40th number, or 0 after a stop
    int status;
    std::string output; // what the standard output receives
};

const std::string Chain1 = "HENTRAA char chain : ";

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"1 2 3", {1, 2, 3}, 3, 0, ""},
        {"1,,2", {1, 0, 2}, 3, 0, ""},
        {"1 ,2", {1, 0, 2}, 3, 0, ""},
        {"1   2,3", {1, 2, 3}, 3, 0, ""},
        {"     7.5e2", {750}, 1, 0, ""},
        {"1D-3 .5 5. -1.25", {0.001f, 0.5f, 5, -1.25f}, 4, 0, ""},
        {"1.5E+2 2d2 3e-1 +4", {150, 200, 0.3f, 4}, 4, 0, ""},
        {"--3 +-3 -+3", {-3, -3, 3}, 3, 0, ""},
        {"1.2.5", {1.25f}, 1, 0, ""},    // a second point only goes on with the fraction
        {"1E2.5", {1.5f}, 1, 0, ""},     // a point after the exponent drops it
        {"1x2\t3", {1, 2, 3}, 3, 0, ""}, // other characters separate numbers in the first 40 columns
        {at41("1x2"), {12}, 1, 0, ""},   // and are skipped inside a number after them
        {"000000000000000000000001", {1}, 1, 0, ""},
        {"", {}, 0, 0, ""},
        {"        ", {}, 0, 0, ""},
        {digits(40),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
          0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8},
         9,
         0,
         ""},
        {commas(40), {}, 0, 0, ""}, // 40 empty fields: the 40th number (0) stays in element 40
        {commas(41), {}, 0, 3, " NOMBRE DE DONNEES SUPERIEUR A 40\n"},
        {"1-2", {}, 0, 2, " SIGNE MAL PLACE DANS LE NOMBRE  1\n"},
        {"1 2 3-4", {1, 2}, 0, 2, " SIGNE MAL PLACE DANS LE NOMBRE  3\n"},
        {"1;2",
         {},
         0,
         1,
         " PLUS DE 25 CARACTERES DANS LE NOMBRE      1\n" + Chain1 + "1;2," + std::string(36, ' ') + "\n"},
        {"7 0000000000000000000000001",
         {7},
         0,
         1,
         " PLUS DE 25 CARACTERES DANS LE NOMBRE      1\n" + Chain1 + "7 0000000000000000000000001," +
             std::string(12, ' ') + "\n"},
    };
    return table;
}

TEST(FreeFormatParser, LinesGiveTheirNumbersStatusAndMessages) {
    for (const Case& c : cases()) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        std::string line = c.line;
        line.resize(80, ' ');
        numlib::Values values;
        values.fill(99.0f);
        testing::internal::CaptureStdout();
        const int status = numlib::HENTRAA(line, 80, values);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(output, c.output);
        for (int k = 0; k < 39; ++k) {
            const float expected = k < static_cast<int>(c.values.size()) ? c.values[k] : 0.0f;
            EXPECT_FLOAT_EQ(values[k], expected) << "element " << k + 1;
        }
        EXPECT_FLOAT_EQ(values[39], c.element40) << "element 40";
    }
}

TEST(FreeFormatParser, ConvertsOneFieldWithItsStatus) {
    const struct {
        std::string field;
        float value;
        int status;
    } fields[] = {
        {"12.5,", 12.5f, 0}, {"-1.5d1,", -15.0f, 0}, {"2e-2,", 0.02f, 0},
        {",", 0.0f, 0},      {"1 2,", 12.0f, 0},     {"3+,", 0.0f, 2},
        {"1;,", 0.0f, 1},    {"123", 0.0f, 1},       {"1e99999999999,", INFINITY, 0},
    };
    for (const auto& f : fields) {
        float value = 0.0f;
        std::string field = f.field;
        field.resize(25, ' ');
        EXPECT_EQ(numlib::HCONVNB(field, value), f.status) << f.field;
        if (f.status == 0) {
            EXPECT_FLOAT_EQ(value, f.value) << f.field;
        }
    }
}

} // namespace
