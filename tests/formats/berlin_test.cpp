/*
 * Checks the reading of Berlin files, their writing, and that what was written reads back. A file
 * is a header of key=value lines, then the numbers after %Counts, with an error section in
 * corrected files. FVreadBer takes maps and curves and returns 0, FVreadBer_1D takes curves and
 * returns 1; for both, 10 is a refusal and 11 a missing file. Results go to the shared state g,
 * under the slot passed in: 5 and 6 are the first two data files. That state lasts from one read
 * to the next, so many tests preset or clear it before reading.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "app/logs.h"
#include "formats/berlin.h"
#include "formats/berlin_writer.h"
#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"

namespace {

// Marks a pixel without data in the program's buffer. The writers turn it into a number, so it
// comes back as intensity 0 and, where errors are written, error 1e10.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class BerlinTest : public ReaderTest {
protected:
    // Values numbered in file order: value k (from 1) is k.
    static std::vector<double> numbered(int n) {
        // Since each value is its own position in the file, a buffer entry tells where it came
        // from. The largest used, 128 * 128 = 16384, is still exact in a float.
        std::vector<double> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i + 1;
        return v;
    }
    // A map of the given side in the buffer, with the values of `value(column, row)`.
    template <class F> static void fillMap(int side, F value) {
        // The buffer counts from 1 and runs down each column in turn, while the file runs along
        // each row. With side 8, column 2 of row 1 is buffer entry 9 but the file's second value.
        g.nx = g.ny = side;
        g.inxny = side * side;
        g.buffer.redim(1, g.inxny);
        for (int c = 1; c <= side; ++c)
            for (int r = 1; r <= side; ++r) g.buffer((c - 1) * side + r) = value(c, r);
    }
    // Text k of slot s: the texts lie in blocks of 25, one block per kind and one place per slot.
    // cartit(9, 5) is therefore entry 8 * 25 + 5 = 205, the entry some tests set directly.
    static std::string cartit(int k, int s) { return g.C_Cartit((k - 1) * 25 + s); }
};

// Equal bit for bit: NaN entries included.
bool sameBits(const Array1<float>& a, const Array1<float>& b) {
    // Comparing with == would fail on a NaN, which differs from itself. The sizes are compared
    // first, so memcmp does not run past the shorter array.
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * static_cast<size_t>(a.size())) == 0;
}

// The value a raw file gives back for v: rounded to two decimals, so 1.234 becomes 1.23, and 0 for
// a pixel without data. The product is formed in double, so that the scaling adds no float error
// before the rounding.
float twoDecimals(float v) {
    return std::isfinite(v) ? static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0) : 0;
}

} // namespace

// The first character is the sign column, a blank or a minus. In a row of numbers written one
// after another, a negative one therefore touches its neighbour, which is why the reader has to
// split at signs.
TEST(SciFormat, TheWrittenForm) {
    struct Case {
        float v;
        const char* text;
    };
    // A positive exponent is written with a 0 before its digits, so 2 gives e+02 and 10 gives
    // e+010, while -12 stays e-12. Rounding can carry into the exponent: 9.9996 becomes 1.000e+01,
    // but 9.9994 stays 9.999e+00. NaN and infinity are written as zero.
    const Case cases[] = {
        {123.4f, " 1.234e+02"},    {-0.5f, "-5.000e-01"},
        {0.0f, " 0.000e+00"},      {1.0f, " 1.000e+00"},
        {100.0f, " 1.000e+02"},    {9.9996f, " 1.000e+01"},
        {2.5e-12f, " 2.500e-12"},  {3.0e-5f, " 3.000e-05"},
        {1.0e10f, " 1.000e+010"},  {9.9994f, " 9.999e+00"},
        {-3.4e38f, "-3.400e+038"}, {0.001f, " 1.000e-03"},
        {kNaN, " 0.000e+00"},      {std::numeric_limits<float>::infinity(), " 0.000e+00"},
    };
    for (const Case& c : cases) EXPECT_EQ(SciFormat(c.v), c.text) << c.v;
}

TEST(BerlinFields, SignsThatStartANumberSplitIt) {
    struct Case {
        const char* line;
        char separator;
        bool splitSigns;
        std::vector<std::string_view> fields;
    };
    // A minus after a digit starts a new field, but one after e or E belongs to the exponent:
    // 5.000e-01-3.000e+00 is two numbers. With a comma as separator, an empty field in the middle
    // and leading blanks are kept, yet a comma at the end adds no field. Without splitSigns, 1-2
    // stays whole.
    const Case cases[] = {
        {"1.234e+02 5.000e-01-3.000e+00", ' ', true, {"1.234e+02", "5.000e-01", "-3.000e+00"}},
        {" 1.000e+00-2.000e+00 3.000e+00", ' ', true, {"1.000e+00", "-2.000e+00", "3.000e+00"}},
        {"-1.5E-05-2 ", ' ', true, {"-1.5E-05", "-2"}},
        {"1.23 -2.5 0 ", ' ', true, {"1.23", "-2.5", "0"}}, // the raw form of a negative count
        {"0.01,-5.2, 0.3", ',', false, {"0.01", "-5.2", " 0.3"}},
        {"1,,3,", ',', false, {"1", "", "3"}},
        {"1-2", ' ', false, {"1-2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(berlinFields(c.line, c.separator, c.splitSigns), c.fields) << c.line;
}

TEST_F(BerlinTest, AMapWithItsHeader) {
    BerlinMapLayout layout;
    layout.values = numbered(64 * 64);
    layout.header.insert(layout.header.begin() + 1,
                         {{"Instrument", "V4"}, {"Temperature", "20.5"}, {"IEEE1", "1.5"}});
    // An entry with an empty key stands for a bare line. The line after %Comment is the comment
    // itself, so its = sign must not make it a key.
    layout.header.push_back({"", "%Comment"});
    layout.header.push_back({"", "a comment, with = signs"});
    g.Monit(6) = 7;
    ASSERT_EQ(FVreadBer(file("D0012345.001", berlinMapText(layout)), 5), 0);
    EXPECT_EQ(g.nx, 64);
    EXPECT_EQ(g.ny, 64);
    EXPECT_EQ(g.inxny, 4096);
    EXPECT_EQ(g.idimf, 2);
    EXPECT_EQ(g.idimformat, 2);
    EXPECT_EQ(g.Ecell, 10.0f);
    EXPECT_EQ(g.calibrdat, " ");
    EXPECT_EQ(g.calibrmark, "RRRRRRRRRR");
    // The value of the file's row r, column c lands at (c - 1) * ny + r.
    for (int r : {1, 2, 64})
        for (int c : {1, 3, 64}) EXPECT_EQ(g.buffer((c - 1) * 64 + r), static_cast<float>((r - 1) * 64 + c));
    EXPECT_EQ(g.Imin, 1.0f);
    EXPECT_EQ(g.Imax, 4096.0f);
    EXPECT_EQ(g.Wav(5), 6.05f);
    EXPECT_EQ(g.C_Wav(5), "6.05");
    EXPECT_EQ(g.Dist(5), 4500.0f);
    EXPECT_EQ(g.C_Dist(5), "4500");
    EXPECT_EQ(g.countTime(5), 600.0f);
    EXPECT_EQ(g.Monit(5), 150000.0f);
    EXPECT_EQ(g.C_Monit(5), "150000");
    EXPECT_EQ(g.Trans(5), 1.0f);
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(cartit(1, 5), "D0012345.001");
    EXPECT_EQ(cartit(2, 5), "water run");
    EXPECT_EQ(cartit(3, 5), "H2O");
    EXPECT_EQ(cartit(5, 5), "2008-05-12");
    EXPECT_EQ(cartit(6, 5), "09:07:05");
    EXPECT_EQ(cartit(8, 5), "600");
    EXPECT_EQ(cartit(9, 5), "150000");
    EXPECT_EQ(g.Ber_Filename(0), "D0012345.001");
    EXPECT_EQ(g.Ber_Instrument, "V4");
    EXPECT_EQ(g.Ber_Temperature, "20.5");
    EXPECT_EQ(g.Ber_IEEE1, "1.5");
    EXPECT_EQ(g.Ber_Comment, "a comment, with = signs");
    EXPECT_EQ(g.Ber_Time, "600");
    EXPECT_EQ(g.Monit(6), 7.0f); // another slot is not touched
    EXPECT_EQ(cartit(2, 6), "");
    // Without FileDate the date is the end of the measurement.
    std::erase_if(layout.header,
                  [](const auto& kv) { return kv.first == "FileDate" || kv.first == "FileTime"; });
    layout.header.push_back({"ToDate", "2008-05-13"});
    // These globals keep what the earlier read left in them, so they are emptied; otherwise the
    // old date could stand in for the missing one and hide whether ToDate is used.
    g.FileDate = "";
    g.FileTime = "";
    ASSERT_EQ(FVreadBer(file("D0012345.002", berlinMapText(layout)), 5), 0);
    EXPECT_EQ(cartit(5, 5), "2008-05-13");
}

// The number of data lines cannot tell a map from a curve: at eight values a line a 32 x 32 map
// has 128 lines, fewer than the 600 of this curve. The curve is even given a map's header, so
// neither can the header decide.
TEST_F(BerlinTest, MapOrCurveComesFromTheLinesNotFromTheirCount) {
    // A 32 x 32 map has 128 data lines, a long curve 600: each is what its lines hold.
    BerlinMapLayout small;
    small.side = 32;
    small.header = berlinMapHeader(32);
    small.values = numbered(32 * 32);
    ASSERT_EQ(FVreadBer(file("D1.001", berlinMapText(small)), 5), 0);
    EXPECT_EQ(g.idimf, 2);
    EXPECT_EQ(g.nx, 32);
    // Row 2, column 1 is the first value of the second row, 32 + 1 = 33.
    EXPECT_EQ(g.buffer(2), 33.0f);

    std::vector<double> x, y, e;
    for (int k = 1; k <= 600; ++k) {
        x.push_back(0.001 * k);
        y.push_back(1000.0 / k);
        e.push_back(1.0);
    }
    ASSERT_EQ(FVreadBer(file("D2.001", berlinCurveText(berlinMapHeader(32), x, y, e, ", ")), 5), 0);
    EXPECT_EQ(g.idimf, 1);
    EXPECT_EQ(g.ny, 1);
    EXPECT_EQ(g.nx, 601); // one point padded towards Q = 0

    // A 128 x 128 map in 2048 lines.
    BerlinMapLayout large;
    large.side = 128;
    large.header = berlinMapHeader(128);
    large.values = numbered(128 * 128);
    ASSERT_EQ(FVreadBer(file("D3.001", berlinMapText(large)), 5), 0);
    EXPECT_EQ(g.nx, 128);
    // Entry 4 * 128 + 3 = 515 of the buffer takes file value 2 * 128 + 5 = 261.
    EXPECT_EQ(g.buffer((5 - 1) * 128 + 3), static_cast<float>(2 * 128 + 5)); // row 3, column 5
}

// FVreadBer prefers Lambda to LambdaC in either order, and LambdaC only fills a slot whose
// wavelength is 0. An empty Lambda still blocks LambdaC: the 4 already there stays. FVreadBer_1D
// treats the two keys alike, so the one lower in the header wins and replaces what was there.
TEST_F(BerlinTest, WavelengthPrecedence) {
    struct Case {
        BerlinHeader keys;
        float before;
        bool berlin1;
        float wav;
    };
    const Case cases[] = {
        {{{"LambdaC", "6"}}, 0, false, 6},
        {{{"LambdaC", "6"}}, 5, false, 5}, // the computed wavelength does not replace one already there
        {{{"Lambda", "5"}, {"LambdaC", "6"}}, 0, false, 5},
        {{{"LambdaC", "6"}, {"Lambda", "5"}}, 0, false, 5},
        {{{"Lambda", ""}, {"LambdaC", "6"}}, 4, false, 4},
        {{{"Lambda ", "7"}}, 4, false, 4},                 // a blank makes another key
        {{{"Lambda", "5"}, {"LambdaC", "6"}}, 0, true, 6}, // Berlin_1: the later key wins
        {{{"LambdaC", "6"}, {"Lambda", "5"}}, 3, true, 5},
    };
    int k = 0;
    for (const Case& c : cases) {
        g.Wav(5) = c.before;
        BerlinHeader header = c.keys;
        const std::string text = berlinCurveText(header, {0.01, 0.02, 0.03}, {3, 2, 1}, {1, 1, 1}, ",");
        const std::string p = file("D" + std::to_string(++k) + ".001", text);
        // The two readers report success differently, 1 for FVreadBer_1D and 0 for FVreadBer.
        EXPECT_EQ(c.berlin1 ? FVreadBer_1D(p, 5) : FVreadBer(p, 5), c.berlin1 ? 1 : 0) << k;
        EXPECT_EQ(g.Wav(5), c.wav) << k;
        EXPECT_EQ(g.C_Wav(5), plainText(c.wav)) << k;
    }
}

// The monitor is Moni1 if it is there and not zero, else the counting time, else 1. The counting
// time is Time, or TotalTime when that is the key given, and 1 when the header has neither.
TEST_F(BerlinTest, MonitorAndCountingTime) {
    struct Case {
        BerlinHeader keys;
        float monit, countTime;
        const char* monitorText;
    };
    const Case cases[] = {
        {{{"Time", "600"}}, 600, 600, "600"}, // the counting time serves as monitor
        {{{"Time", "600"}, {"Moni1", "1000"}}, 1000, 600, "1000"},
        {{{"TotalTime", "300"}}, 300, 300, "300"},
        {{}, 1, 1, "1"},
        {{{"Time", "600"}, {"Moni1", "0"}}, 600, 600, "600"}, // a zero monitor: the counting time
    };
    int k = 0;
    for (const Case& c : cases) {
        // Slot 5 is used for each case, so the monitor text, cartit(9, 5), and the counting time
        // of the previous case are cleared; left in place they could pass for values of a header
        // that has none.
        g.C_Cartit(8 * 25 + 5) = "";
        g.countTime(5) = 0;
        BerlinMapLayout layout;
        layout.side = 8;
        layout.header = c.keys;
        layout.header.push_back({"DataSize", "64"});
        ASSERT_EQ(FVreadBer(file("D" + std::to_string(++k) + ".001", berlinMapText(layout)), 5), 0) << k;
        EXPECT_EQ(g.Monit(5), c.monit) << k;
        EXPECT_EQ(g.countTime(5), c.countTime) << k;
        EXPECT_EQ(g.C_Monit(5), c.monitorText) << k;
    }
}

TEST_F(BerlinTest, ErrorsTouchingNumbersAndPixelsWithoutData) {
    // Either line announces the error section, and the file must read the same under both.
    for (const char* errorLine : {"%Errors", "%Error_bars"}) {
        BerlinMapLayout layout;
        layout.side = 8;
        layout.header = berlinMapHeader(8);
        layout.errorLine = errorLine;
        for (int k = 1; k <= 64; ++k) {
            // Odd positions are small and positive, even ones large and negative, so each row has
            // both extremes and minus signs that touch the number before. Value 2 is -4.0e4, value
            // 9 is 13.5e-3 and value 64 is -1.28e6, the minimum.
            layout.values.push_back(k % 2 ? k * 1.5e-3 : -k * 2.0e4); // negatives written back to back
            layout.errors.push_back(k * 0.25);
        }
        // This error is too large for a float and marks a pixel without data. It must be read as
        // intensity 0 with error 1e10, rather than make the file be refused as an oversized count
        // does.
        layout.errors[9] = 9.999e99; // file value 10: row 2, column 2
        ASSERT_EQ(FVreadBer(file("D0000001.002", berlinMapText(layout)), 5), 0) << errorLine;
        EXPECT_EQ(g.calibrdat, "C");
        EXPECT_EQ(g.calibrmark, "CCCCCCCCCC");
        EXPECT_EQ(g.buffer(1), 1.5e-3f);     // row 1, column 1
        EXPECT_EQ(g.buffer(8 + 1), -4.0e4f); // row 1, column 2
        EXPECT_EQ(g.bufferu2(8 + 1), 0.5f);  // its error
        EXPECT_EQ(g.buffer(2), 13.5e-3f);    // row 2, column 1: file value 9
        EXPECT_EQ(g.buffer(8 + 2), 0.0f);    // no data
        EXPECT_EQ(g.bufferu2(8 + 2), 1.0e10f);
        EXPECT_EQ(g.buffer(64), -1.28e6f);
        EXPECT_EQ(g.Imin, -1.28e6f);
    }
    // A raw file read after a corrected one looks for no error section.
    BerlinMapLayout raw;
    raw.side = 8;
    raw.header = berlinMapHeader(8);
    raw.values = numbered(64);
    raw.scientific = false;
    // A raw file has no errors of its own. The copy shows that reading one leaves bufferu2 as the
    // corrected file filled it.
    const Array1<float> errors = g.bufferu2;
    ASSERT_EQ(FVreadBer(file("D0000001.001", berlinMapText(raw)), 5), 0);
    EXPECT_EQ(g.calibrdat, " ");
    EXPECT_EQ(g.calibrmark, "RRRRRRRRRR");
    EXPECT_EQ(g.buffer(2), 9.0f);
    EXPECT_EQ(g.bufferu2, errors);
}

TEST_F(BerlinTest, CurvesArePaddedTowardsQZero) {
    // Data file 1: x = 0.01 ... 0.05, step 0.01: one zero point before the data.
    ASSERT_EQ(FVreadBer(file("D1.txt", berlinCurveText({}, {0.01, 0.02, 0.03, 0.04, 0.05}, {5, 4, 3, 2, 1},
                                                       {0.5, 0.4, 0.3, 0.2, 0.1}, ", ")),
                        5),
              0);
    EXPECT_EQ(g.idimf, 1);
    // The first x divided by the mean step gives the number of zero points put in front: 0.01 /
    // 0.01 = 1, so five points become six. The first data file also sets nx1, the width that the
    // second one is brought to.
    EXPECT_EQ(g.nx, 6);
    EXPECT_EQ(g.inxny, 6);
    EXPECT_EQ(g.nx1, 6);
    EXPECT_NEAR(g.dxmean, 0.01f, 1e-7);
    EXPECT_EQ(g.buffer(1), 0.0f);
    EXPECT_EQ(g.bufferx(1), 0.0f);
    EXPECT_EQ(g.bufferx(2), 0.01f);
    EXPECT_EQ(g.buffer(2), 5.0f);
    EXPECT_EQ(g.bufferu(6), 0.1f);
    EXPECT_EQ(g.Imax, 5.0f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g.IXM(k), (std::array<int, 4>{1, 6, 1, 1}[k])) << k;
    EXPECT_EQ(g.JXM, g.IXM);
    EXPECT_EQ(g.Ecell, 10.0f);
    // Data file 2, blank-separated with a negative intensity: three points padded, then widened to nx1.
    ASSERT_EQ(FVreadBer(file("D2.txt", berlinCurveText({}, {0.03, 0.04}, {-2, 1}, {0.2, 0.1}, " ")), 6), 0);
    // Here 0.03 / 0.01 = 3 points go in front of the two of the file, which makes 5, and one zero
    // behind them reaches the width 6. The file's own points are thus entries 4 and 5.
    EXPECT_EQ(g.nx, 6);
    EXPECT_EQ(g.buffer(3), 0.0f);
    EXPECT_EQ(g.buffer(4), -2.0f);
    EXPECT_EQ(g.buffer(5), 1.0f);
    EXPECT_EQ(g.buffer(6), 0.0f);
    // The file's own points among them, which a point of intensity and error 0 would not tell.
    EXPECT_EQ(g.curveFirstPoint, 4);
    EXPECT_EQ(g.curvePoints, 2);
    // A correction file is padded but neither widened nor sets nx1.
    ASSERT_EQ(FVreadBer(file("D3.txt", berlinCurveText({}, {0.01, 0.02}, {1, 1}, {1, 1}, ",")), 3), 0);
    // Slot 3 is a correction file: one zero point and two of its own make 3, and nx1 keeps the 6
    // of the first data file.
    EXPECT_EQ(g.nx, 3);
    EXPECT_EQ(g.nx1, 6);
}

// The result is the end time less the start time, with 86400 added if the end day is later. From
// 23:50 to 00:10 that is 600 - 85800 + 86400 = 1200. The day is only compared, not counted, so the
// day 1e40 also adds just 24 hours. Empty texts count as 0, and nullopt is kept for a time that no
// 32-bit count holds: 596524 hours are 2147486400 seconds, above 2147483647.
TEST(BerlinCountTime, FromStartAndEnd) {
    struct Case {
        const char *fromDate, *fromTime, *toDate, *toTime;
        std::optional<int32_t> seconds;
    };
    const Case cases[] = {
        {"2008-01-01", "23:50:00", "2008-01-02", "00:10:00", 1200}, // the next day adds 24 hours
        {"2008-01-01", "10:00:00", "2008-01-01", "10:30:15", 1815},
        {"2008/01/01", "10:00:00", "2008/01/01", "11:00:00", 3600},
        {"", "", "", "", 0},
        {"2008-01-01", "", "2008-01-01", "00:01:02", 62},
        {"2008-01-01", "00:00:00", "2008-01-1e40", "00:00:00", 86400}, // a day of any size is compared
        {"2008-01-01", "00:00:00", "2008-01-01", "596524:00:00", std::nullopt}, // past 2^31 seconds
    };
    for (const Case& c : cases)
        EXPECT_EQ(berCountTime(c.fromDate, c.fromTime, c.toDate, c.toTime), c.seconds) << c.fromTime;
}

// FVreadBer_1D ignores the header's Time=99 and counts from FromTime to ToTime, 30 minutes and 15
// seconds or 1815. Unlike FVreadBer it does not use the counting time as monitor, which is 1 here,
// and it puts no zero points before the curve.
TEST_F(BerlinTest, Berlin1CurveTakesItsTimeFromStartAndEnd) {
    const BerlinHeader header = {{"FileName", "run7"},
                                 {"FromDate", "2008-01-01"},
                                 {"FromTime", "10:00:00"},
                                 {"ToDate", "2008-01-01"},
                                 {"ToTime", "10:30:15"},
                                 {"Title", "t"},
                                 {"SampleName", "s"},
                                 {"Lambda", "5"},
                                 {"SD", "2"},
                                 {"Time", "99"}};
    // Set to something other than 1, so that the 1 expected below can only come from the read.
    g.Centre(45) = 7;
    const std::string p =
        file("curve.txt", berlinCurveText(header, {0.01, 0.02, 0.03}, {3, -2, 1}, {1, 1, 1}, ","));
    ASSERT_EQ(FVreadBer_1D(p, 5), 1);
    EXPECT_EQ(g.countTime(5), 1815.0f);
    EXPECT_EQ(cartit(8, 5), "1815");
    EXPECT_EQ(cartit(1, 5), "run7");
    EXPECT_EQ(cartit(5, 5), "2008-01-01");
    EXPECT_EQ(cartit(6, 5), "10:30:15");
    EXPECT_EQ(g.Monit(5), 1.0f);
    EXPECT_EQ(g.C_Monit(5), "1");
    // SD is given in metres and Dist is kept in millimetres, so 2 becomes 2000.
    EXPECT_EQ(g.Dist(5), 2000.0f);
    EXPECT_EQ(g.Ecell, 4.5f);
    EXPECT_EQ(g.nx, 3); // no padding
    EXPECT_EQ(g.buffer(2), -2.0f);
    EXPECT_EQ(g.Imin, -2.0f);
    EXPECT_EQ(g.Centre(45), 1.0f);
    EXPECT_EQ(g.C_Centre(45), "1");
    EXPECT_EQ(g.idimf, 1);
}

// Empty lines, in the header, among the points or after them, are skipped, and so are lines that hold
// nothing but blanks, tabs, NULs or commas; in the debug log a run of them is one line: a line each made a
// file of millions of such lines take seconds to read and its log hundreds of megabytes.
TEST_F(BerlinTest, Berlin1EmptyLinesAreOneLogLineARun) {
    g.idebug = 1;
    // The texts with a NUL are built with an explicit length, because a string made from a plain
    // literal would end at the NUL.
    for (const std::string& blank : {std::string(), std::string(" "), std::string("\t"), std::string(1, '\0'),
                                     std::string(",,"), std::string(" \t\0,", 4)}) {
        SCOPED_TRACE(testing::PrintToString(blank));
        const auto lines = [&blank](int n, const std::string& end) {
            std::string t;
            for (int i = 0; i < n; ++i) t += blank + end;
            return t;
        };
        // The log is closed before it is removed, so that each kind of empty line starts a new log
        // and the search below finds no entries of the previous one.
        closeDebugLog();
        std::remove(path("DebugFile.txt").c_str());
        const std::string p =
            file("curve.txt", "FileName=run7\r\n" + blank + "\r\nLambda=5\r" + lines(998, "\r") + blank +
                                  "\r\n%Counts\n0.01,3,1\n" + lines(2000, "\n") + "0.02,-2,1\r\n" + blank +
                                  "\r\n0.03,1,1\n" + blank + "\n");
        ASSERT_EQ(FVreadBer_1D(p, 5), 1);
        EXPECT_EQ(g.nx, 3);
        EXPECT_EQ(g.buffer(2), -2.0f);
        EXPECT_EQ(g.Wav(5), 5.0f);
        std::vector<std::string> empty;
        const std::string log = read("DebugFile.txt");
        // Each match is widened back to the lk= before it and on to the end of its log line, so
        // the comparison covers the line numbers and the count of the run as well.
        for (size_t at = log.find("tmp(0)=line"); at != std::string::npos;
             at = log.find("tmp(0)=line", at + 1))
            empty.push_back(log.substr(log.rfind("lk=", at), log.find("\r\n", at) - log.rfind("lk=", at)));
        // The points are no keys either: the data section is one run with the lines among them.
        EXPECT_EQ(empty, (std::vector<std::string>{
                             "lk=2  tmp(0)=line  ", "lk=4 to 1002  tmp(0)=line  (999 lines without a key)",
                             "lk=1004 to 3008  tmp(0)=line  (2005 lines without a key)"}));
        EXPECT_LT(log.size(), 2000u);
    }
}

// Whatever its lines hold, the log of a Berlin_1 read stays small: a run of lines that give the header
// nothing (no key of the reader, whatever byte they hold) is one log line, a line is quoted short, and
// past a thousand log lines the rest of the read is only counted.
TEST_F(BerlinTest, Berlin1LogStaysSmallWhateverItsLinesHold) {
    g.idebug = 1;
    struct Case {
        std::string name, line;
        int lines = 20000;
        std::string logged; // a line the log must hold; "run": the run of all of them
        size_t maxLog = 2000;
    };
    const Case cases[] = {
        {"x", "x", 20000, "run"},
        {"form feed", "\f", 20000, "run"},
        {"vertical tab", "\v", 20000, "run"},
        {"0xA0", "\xA0", 20000, "run"},
        {"semicolon", ";", 20000, "run"},
        {"equals sign", "=", 20000, "run"},
        {"percent sign", "%", 20000, "run"},
        {"blank", " ", 20000, "run"},
        {"NUL", std::string(1, '\0'), 20000, "run"},
        {"commas", ",,", 20000, "run"},
        {"a key of no use here", "Owner=me", 20000, "run"},
        {"long lines", std::string(3000, 'x'), 1000, "run"},
        {"one long line with a key", "Title=" + std::string(100000, 't'), 1,
         "lk=2  tmp(0)=Title  Title=" + std::string(34, 't') + "…"},
        // Each gives something: a line each up to a thousand, then a count.
        {"a known key", "Title=t", 20000, "In FVreadBer_1D  19004 more log lines left out", 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "FileName=run7\r\n";
        text.reserve(text.size() + static_cast<size_t>(c.lines) * (c.line.size() + 2) + 100);
        for (int i = 0; i < c.lines; ++i) text += c.line + "\r\n";
        text += "Lambda=5\r\n%Counts\r\n0.01,3,1\r\n0.02,-2,1\r\n0.03,1,1\r\n";
        closeDebugLog();
        std::remove(path("DebugFile.txt").c_str());
        ASSERT_EQ(FVreadBer_1D(file("curve.txt", text), 5), 1);
        EXPECT_EQ(g.nx, 3);
        EXPECT_EQ(g.buffer(2), -2.0f);
        EXPECT_EQ(g.Wav(5), 5.0f);
        const std::string log = read("DebugFile.txt");
        const std::string logged = c.logged == "run"
                                       ? "lk=2 to " + std::to_string(c.lines + 1) + "  tmp(0)=line  (" +
                                             std::to_string(c.lines) + " lines without a key)\r\n"
                                       : c.logged + "\r\n";
        EXPECT_NE(log.find(logged), std::string::npos) << logged;
        EXPECT_LT(log.size(), c.maxLog);
    }
}

// A curve's points each have their log line, up to a thousand; the rest are counted.
TEST_F(BerlinTest, PointsPastAThousandAreCountedInTheLog) {
    g.idebug = 1;
    std::vector<double> x, y, e;
    for (int k = 1; k <= 5000; ++k) {
        x.push_back(0.001 * k);
        y.push_back(5000.0 / k);
        e.push_back(1);
    }
    ASSERT_EQ(FVreadBer(file("D1.txt", berlinCurveText({}, x, y, e, ", ")), 5), 0);
    EXPECT_EQ(g.nx, 5001);
    const std::string log = read("DebugFile.txt");
    EXPECT_NE(log.find("FVreadBer   lk=1001  bufferx=1  buffer=5  bufferu=1\r\n"), std::string::npos);
    EXPECT_EQ(log.find("FVreadBer   lk=1002 "), std::string::npos);
    EXPECT_NE(log.find("In FVreadBer  4000 more log lines left out\r\n"), std::string::npos);
    EXPECT_LT(log.size(), 100000u);
}

// A reader must finish its checks before it stores anything in g. A complete 8 x 8 map is read
// first, and after each refused file its buffer, size, wavelength and titles must still be there.
// Code that stores a header value as soon as it is read would fail here.
TEST_F(BerlinTest, BadFilesChangeNothing) {
    BerlinMapLayout good;
    good.side = 8;
    good.header = berlinMapHeader(8);
    good.values = numbered(64);
    ASSERT_EQ(FVreadBer(file("D0.001", berlinMapText(good)), 5), 0);
    const Array1<float> before = g.buffer;
    const std::string title = g.Ber_Title;

    // Each bad file also carries a header that must not be taken.
    auto map = [](int side, const std::string& dataSize, const std::string& body) {
        return "Title=bad\r\nLambda=9\r\nDataSize=" + dataSize + "\r\n%Counts\r\n" + body;
    };
    const std::string line8 = "1 2 3 4 5 6 7 8\r\n";
    std::string eight;
    for (int k = 0; k < 8; ++k) eight += line8;
    struct Case {
        std::string name, text;
        bool berlin1 = false;
    };
    // Most cases break one rule only. The map that is not square has nine full lines that agree
    // with its DataSize of 72, so only the shape is wrong. An SD of 1e36 still fits a float, but
    // becomes 1e39 in millimetres and does not. The start hour of 17 nines fits a 64-bit integer,
    // but not once multiplied by 3600. A curve with one point, or with x always 0, has no step to
    // be padded with.
    const Case cases[] = {
        {"no %Counts", "Title=bad\r\n" + line8},
        {"%Counts as the comment", "Title=bad\r\n%Comment\r\n%Counts\r\n" + eight},
        {"a short line",
         map(8, "64", line8 + "1 2 3 4 5 6 7\r\n" + line8 + line8 + line8 + line8 + line8 + line8)},
        {"a word",
         map(8, "64", line8 + "1 2 3 x 5 6 7 8\r\n" + line8 + line8 + line8 + line8 + line8 + line8)},
        {"nine on a line", map(8, "64", "1 2 3 4 5 6 7 8 9\r\n" + eight)},
        {"more than DataSize", map(8, "64", eight + line8)},
        {"fewer than DataSize", map(8, "64", line8)},
        {"not square", map(8, "72", eight + line8)},
        {"DataSize not a number", map(8, "64x", eight)},
        {"too large",
         map(8, "64", "1e39 2 3 4 5 6 7 8\r\n" + line8 + line8 + line8 + line8 + line8 + line8 + line8)},
        {"ends after %Comment", "Title=bad\r\n%Counts\r\n" + eight + "%Comment"},
        // Header numbers no single float holds, in the program's units (SD in mm).
        {"Lambda beyond the single floats", "Lambda=3.5e38\r\nDataSize=64\r\n%Counts\r\n" + eight},
        {"SD beyond the single floats in mm", "SD=1e36\r\nDataSize=64\r\n%Counts\r\n" + eight},
        {"Time beyond the single floats", "Time=1e39\r\nDataSize=64\r\n%Counts\r\n" + eight},
        {"Moni1 beyond the single floats", "Moni1=3.5e38\r\nDataSize=64\r\n%Counts\r\n" + eight},
        {"DataSize beyond the sample stack", map(1600, "2560000", eight)},
        {"Berlin_1 Lambda beyond the single floats", "Lambda=3.5e38\r\n%Counts\r\n0.01,5,1\r\n0.02,4,1\r\n",
         true},
        {"errors missing", "Title=bad\r\n%Errors\r\nDataSize=64\r\n%Counts\r\n" + eight},
        {"errors short", "Title=bad\r\nDataSize=64\r\n%Counts\r\n" + eight + "%Errors\r\n" + line8},
        {"a one-point curve", "Title=bad\r\nLambda=9\r\n%Counts\r\n0.01,5,1\r\n"},
        {"no mean step", "Title=bad\r\nLambda=9\r\n%Counts\r\n0,5,1\r\n0,4,1\r\n0,3,1\r\n"},
        {"two fields", "Title=bad\r\nLambda=9\r\n%Counts\r\n0.01,5\r\n0.02,4\r\n"},
        {"Berlin_1 two fields", "Title=bad\r\nLambda=9\r\n%Counts\r\n0.01,5,1\r\n0.02,4\r\n", true},
        {"Berlin_1 no data", "Title=bad\r\nLambda=9\r\n%Counts\r\n", true},
        // Start times no count of seconds holds: beyond a 64-bit integer, and within one but not in seconds.
        {"Berlin_1 start hour 1e40", "FromTime=1e40:00:00\r\nToTime=01:00:00\r\n%Counts\r\n0.01,5,1\r\n",
         true},
        {"Berlin_1 start hour 1e17",
         "FromTime=99999999999999999:00:00\r\nToTime=01:00:00\r\n%Counts\r\n0.01,5,1\r\n", true},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        const std::string p = file("D_bad.001", c.text);
        EXPECT_EQ(c.berlin1 ? FVreadBer_1D(p, 5) : FVreadBer(p, 5), 10) << c.name;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.name;
        // rfind with position 0 tests only for a prefix, so the reason that follows this first
        // line may be worded freely.
        EXPECT_EQ(forms::shownMessages()[0].rfind("The file " + p + " is not a complete Berlin file:\n\r", 0),
                  0u)
            << forms::shownMessages()[0];
        EXPECT_EQ(g.buffer, before) << c.name;
        EXPECT_EQ(g.nx, 8) << c.name;
        EXPECT_EQ(g.Wav(5), 6.05f) << c.name;
        EXPECT_EQ(cartit(2, 5), "water run") << c.name;
        EXPECT_EQ(g.Ber_Title, title) << c.name;
    }

    // Wrong kind (said once per run), a missing file, a slot that does not exist.
    struct Refusal {
        std::string path;
        int16_t slot;
        int status;
        std::string message;
    };
    // The order matters: the question about the format is asked once per run, so the second file
    // of the wrong kind is refused with the same status but without a message. A missing file
    // gives 11 instead of 10, and slot 0 is refused although its file is complete.
    const Refusal refusals[] = {
        {file("d00010.001", berlinMapText(good)), 5, 10, "Are you sure this is a file with BERLIN format ?"},
        {file("KQ00010.001", berlinMapText(good)), 5, 10, ""},
        {path("tmp/D99.001"), 5, 11, "the following file was not found:\n\r" + path("tmp/D99.001")},
        {file("D1.001", berlinMapText(good)), 0, 10, "Error in the data file numbering"},
    };
    for (const Refusal& r : refusals) {
        forms::clearMessages();
        EXPECT_EQ(FVreadBer(r.path, r.slot), r.status) << r.path;
        if (r.message.empty()) {
            EXPECT_TRUE(forms::shownMessages().empty()) << r.path;
        } else {
            ASSERT_EQ(forms::shownMessages().size(), 1u) << r.path;
            EXPECT_EQ(forms::shownMessages()[0].rfind(r.message, 0), 0u) << forms::shownMessages()[0];
        }
        EXPECT_EQ(g.buffer, before);
    }
    EXPECT_EQ(FVreadBer_1D(path("tmp/D99.001"), 5), 11);
    // Slot 21 does not exist either, and the curve reader answers it with 10 as the map reader
    // does for slot 0.
    EXPECT_EQ(FVreadBer_1D(path("tmp/D1.001"), 21), 10);
}

TEST_F(BerlinTest, TheReadEntryDispatchesBothSources) {
    EXPECT_EQ(readerOf(8), &FVreadBer);
    EXPECT_EQ(readerOf(12), &FVreadBer_1D);
    // The same file tells the readers apart: source 12 keeps its 3 points and returns 1, while
    // source 8 puts one zero point in front, which makes 4, and returns 0.
    const std::string p = file("D1.txt", berlinCurveText({}, {0.01, 0.02, 0.03}, {3, 2, 1}, {1, 1, 1}, ","));
    g.idsource = 12;
    EXPECT_EQ(FVread(p, 5), 1);
    EXPECT_EQ(g.nx, 3);
    g.idsource = 8;
    EXPECT_EQ(FVread(p, 5), 0);
    EXPECT_EQ(g.nx, 4);
}

TEST_F(BerlinTest, ARawMapReadsBack) {
    // The data file's own laboratory header, not the last one read, gives the header.
    OrnHeaderFields own;
    own.title = "MINE";
    own.countText = "   300";
    own.monitorText = "  200000";
    // The record is stored as text 10 of slot 6, the second data file, which jfcur = 2 selects.
    // The header left in ORNHeader has another title, so a writer that used it would put OTHER in
    // the file.
    g.C_Cartit(9 * 25 + 6) = ornHeaderRecord(own);
    g.ORNHeader.title = "OTHER";
    g.ORNtrailer = "\r\nThickness Sample =0.1\r\nTransmission =0.85\r\n";
    g.jfcur = 2;
    g.Wav(6) = 6.05f;
    g.nameFileBer_s = "D000000002.txt";
    // The formula mixes negative, zero and positive values that differ between rows and columns,
    // so a map written or read with the two exchanged would not match. One pixel, column 3 of row
    // 4, has no data.
    fillMap(64, [](int c, int r) {
        if (c == 3 && r == 4) return kNaN;
        return ((c + 2 * r) % 5 - 2) * 1.2345f * static_cast<float>(c * r);
    });
    for (int i = 1; i <= 4096; ++i) {
        // The errors of the data files follow each other, 4096 entries for each. The first file
        // gets 99, a value that would show at once if its errors were written in place of the
        // second file's.
        g.SampleErr(i) = 99.0f;
        g.SampleErr(4096 + i) = 0.01f * static_cast<float>(i % 17) + 0.5f;
    }
    const Array1<float> written = g.buffer;
    // A blank writes a raw map without errors and C one with them; the reader must find the same
    // mark again from the file alone.
    for (const char* calibrdat : {" ", "C"}) {
        g.calibrdat = calibrdat;
        // FVwriteBerRaw writes to the file number in g.nfile and leaves opening and closing to its
        // caller. The file has to be closed before it is read, or the last part of the text might
        // not be in it yet.
        g.nfile = static_cast<int16_t>(textio::freeFile());
        const std::string out = path("tmp/D000000002.txt");
        ASSERT_EQ(textio::open(g.nfile, out, textio::OpenMode::Output), textio::OpenStatus::Ok);
        ASSERT_EQ(FVwriteBerRaw(), 0);
        textio::close(g.nfile);
        EXPECT_TRUE(sameBits(g.buffer, written));
        const std::string text = read("tmp/D000000002.txt");
        EXPECT_NE(text.find("\r\nDataSize=4096\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nTitle=MINE  \r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nTime=300\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nLambda=6.05\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nSD=0\r\n"), std::string::npos);

        // Emptied so that the values compared below can only come from the file.
        g.buffer.fill(0);
        ASSERT_EQ(FVreadBer(out, 6), 0) << calibrdat;
        EXPECT_EQ(g.calibrdat, calibrdat);
        for (int i = 1; i <= 4096; ++i) {
            const bool noData = std::isnan(written(i));
            ASSERT_EQ(g.buffer(i), twoDecimals(written(i))) << i;
            if (g.calibrdat == "C") {
                ASSERT_EQ(g.bufferu2(i), noData ? 1e10f : twoDecimals(g.SampleErr(4096 + i))) << i;
            }
        }
        EXPECT_EQ(g.Wav(6), 6.05f);
        EXPECT_EQ(cartit(2, 6), "MINE  ");
        EXPECT_EQ(g.Monit(6), 200000.0f);
        // The read has put the rounded values in the buffer; the second pass must start from the
        // full ones.
        g.buffer = written;
    }
    // Counts: two decimals and a blank after each.
    fillMap(8, [](int c, int r) {
        // Only row 1 is filled, one value per column, so it must come out as the first line of the
        // file: 1.234 as 1.23, whole numbers without decimals, and a blank after the last.
        return r == 1 ? std::array<float, 8>{0, 1.234f, 5, 6, 7, 8, 9, 10}[c - 1] : 0.0f;
    });
    g.calibrdat = " ";
    ASSERT_EQ(textio::open(g.nfile, path("tmp/D1.txt"), textio::OpenMode::Output), textio::OpenStatus::Ok);
    ASSERT_EQ(FVwriteBerRaw(), 0);
    textio::close(g.nfile);
    EXPECT_NE(read("tmp/D1.txt").find("\r\n%Counts\r\n0 1.23 5 6 7 8 9 10 \r\n"), std::string::npos);
}

TEST_F(BerlinTest, ACorrectedMapReadsBackAndTheBufferStays) {
    g.Ber_Title = "corrected run";
    g.Ber_Lambda = "6";
    g.BerSD = 5000;
    g.nnormt = 0;
    g.Fw = 1.23456f;
    g.C_Centre(6) = "63.5";
    g.calibrdat = "C";
    g.Wnorm = "on";
    // With Wnorm on, both values and errors are divided by calav, so each number read back is half
    // of what the buffer and SampleErr held.
    g.calav = 2.0f;
    fillMap(64, [](int c, int r) {
        if (c == 5 && r == 7) return kNaN;
        // The powers of ten run from -4 to 4, so the scientific form is tried with both signs of
        // the exponent. The first eight pixels of row 1 are fixed numbers that give 1, -2, 3 and
        // so on after the division, for the exact text looked up below.
        const float v = ((c * 7 + r * 3) % 11 - 5) * std::pow(10.0f, static_cast<float>((c + r) % 9 - 4));
        return r == 1 && c <= 8 ? std::array<float, 8>{2, -4, 6, 8, 10, 12, 14, 16}[c - 1] : v;
    });
    for (int i = 1; i <= 4096; ++i) {
        g.SampleErr(i) = 0.5f;                                               // data file 1
        // Where i is a multiple of 23 only the 1e-12 is left. It is so small that the file is
        // expected to hold 0 for it.
        g.SampleErr(4096 + i) = static_cast<float>(i % 23) * 0.03f + 1e-12f; // data file 2
    }
    const Array1<float> written = g.buffer;
    // imult chooses whose errors are written: 3 those of data file 1, 2 those of data file 2,
    // which start 4096 entries further on.
    for (int16_t imult : {2, 3}) {
        g.imult = imult;
        // Set in each pass, because reading the file back into slot 6 replaces these texts.
        g.C_Trans(6) = "0.85";
        g.C_Monit(6) = "1000";
        g.C_Dist(6) = "5000";
        g.C_Thick(6) = "0.1";
        const std::string out = path("tmp/D5.002");
        ASSERT_EQ(FVwriteBer3(out, 6), 0);
        EXPECT_TRUE(sameBits(g.buffer, written)) << "the buffer keeps the program's order";
        const std::string text = read("tmp/D5.002");
        // The first row, divided by calav 2.
        EXPECT_NE(text.find("\r\n%Counts\r\n 1.000e+00-2.000e+00 3.000e+00 4.000e+00 5.000e+00 6.000e+00 "
                            "7.000e+00 8.000e+00\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("\r\nSD=5\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nBeamcenterX=63.5\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\n%Sample_transmission=0.85\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nnormalisation type transmission 0.85 monitor 1000 distance 5000 thickness "
                            "0.1 factor 1.2346\r\n"),
                  std::string::npos);

        g.buffer.fill(0);
        ASSERT_EQ(FVreadBer(out, 6), 0);
        EXPECT_EQ(g.calibrmark, "CCCCCCCCCC");
        EXPECT_EQ(g.Ber_Title, "corrected run");
        EXPECT_EQ(g.Wav(6), 6.0f);
        EXPECT_EQ(g.Dist(6), 5000.0f);
        // Equal to the four digits written: value and error on the same pixel.
        for (int i = 1; i <= 4096; ++i) {
            const float v = written(i) / 2, e = g.SampleErr((imult == 3 ? 0 : 4096) + i) / 2;
            if (std::isnan(v)) {
                ASSERT_EQ(g.buffer(i), 0.0f);
                ASSERT_EQ(g.bufferu2(i), 1e10f);
                continue;
            }
            // Three decimals after a leading digit leave a relative error of at most 5e-4, so 6e-4
            // allows for that and a little float rounding. For a value of 0 the tolerance is 0 as
            // well, and the match must be exact.
            ASSERT_NEAR(g.buffer(i), v, 6e-4 * std::abs(v)) << i;
            ASSERT_NEAR(g.bufferu2(i), e < 1e-9f ? 0.0f : e, 6e-4 * e) << i;
        }
        g.buffer = written;
    }
}
