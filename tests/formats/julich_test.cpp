#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/julich.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

struct JulichLayout {
    std::string fieldSize;           // w5 of the "(Data_Field" line; no such line when empty
    std::vector<std::string> values; // written 8 a line, after `prefix` on the first data line
    std::string prefix = "(";
    std::string monitor = "250000"; // no "Monitor_3" line when empty
    std::string time = "600";       // no "Real" line when empty
};

// Header lines of every length (short ones, an empty one), the data two lines below the data-field
// line, and a trailer line.
std::string julichText(const JulichLayout& f) {
    std::string t = "KWS\r\n\r\n";
    if (!f.monitor.empty()) t += " Mon 1 Monitor_3 counts\r\n 12 34 " + f.monitor + " 5\r\n";
    if (!f.time.empty()) t += "Time Real Live\r\n" + f.time + " 599\r\n";
    if (!f.fieldSize.empty()) t += "Detector data field (Data_Field of " + f.fieldSize + " values\r\n";
    t += "--------\r\n";
    for (size_t k = 0; k < f.values.size(); ++k) {
        if (k == 0) t += f.prefix;
        t += "  " + f.values[k];
        if (k % 8 == 7 || k + 1 == f.values.size()) t += "\r\n";
    }
    return t + "End of data\r\n";
}

std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int k = 1; k <= n; ++k) v.push_back(std::to_string(k));
    return v;
}

class JulichTest : public ReaderTest {};

} // namespace

TEST_F(JulichTest, AFieldOf16384ValuesIsA128By128MapListedRowByRow) {
    JulichLayout f{"16384", numbered(16384)};
    f.values[124] = "1.25E+02";
    write("tmp/j.dat", julichText(f));
    g.C_Monit(6) = "typed";
    ASSERT_EQ(FVreadJulich(path("tmp/j.dat"), 6), 0);
    EXPECT_EQ(g.nx, 128);
    EXPECT_EQ(g.ny, 128);
    EXPECT_EQ(g.inxny, 16384);
    ASSERT_EQ(g.buffer.size(), 16384);
    for (int r = 1; r <= 128; ++r)
        for (int c = 1; c <= 128; ++c)
            ASSERT_EQ(g.buffer((c - 1) * 128 + r), static_cast<float>((r - 1) * 128 + c)) << c << "," << r;
    EXPECT_EQ(g.Imin, 1.0f);
    EXPECT_EQ(g.Imax, 16384.0f);
    EXPECT_EQ(g.Monit(6), 250000.0f);
    EXPECT_EQ(g.C_Monit(6), "250000"); // the box shows the file's monitor, not the text before
    EXPECT_EQ(g.countTime(6), 600.0f);
    EXPECT_EQ(g.C_Cartit(7 * 25 + 6), "600");
    EXPECT_EQ(g.Ecell, 5.0f);
    EXPECT_EQ(g.isamp, 2);
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(JulichTest, LargeFieldsSignedAndFractionalValues) {
    // Beyond 32767 values; a field that is no multiple of 8; signs, also before the first value; values
    // of corrected data kept as written.
    JulichLayout large{"40000", numbered(40000)};
    JulichLayout signedValues{"9", {"-3", "-1.5E+01", "0.25", "2.5", "-0.5", "7", "8", "9", "1e-3"}};
    signedValues.monitor = "";
    signedValues.time = "";
    write("tmp/large.dat", julichText(large));
    write("tmp/signed.dat", julichText(signedValues));

    ASSERT_EQ(FVreadJulich(path("tmp/large.dat"), 5), 0);
    EXPECT_EQ(g.nx, 200);
    EXPECT_EQ(g.inxny, 40000);
    EXPECT_EQ(g.buffer(1), 1.0f);
    EXPECT_EQ(g.buffer(2), 201.0f);             // row 2, column 1
    EXPECT_EQ(g.buffer(199 * 200 + 1), 200.0f); // row 1, column 200
    EXPECT_EQ(g.buffer(40000), 40000.0f);

    g.countTime(5) = 42;
    g.C_Monit(5) = "";
    ASSERT_EQ(FVreadJulich(path("tmp/signed.dat"), 5), 0);
    EXPECT_EQ(g.nx, 3);
    const std::vector<float> expected{-3, 2.5f, 8, -15, -0.5f, 9, 0.25f, 7, 0.001f};
    ASSERT_EQ(g.buffer.size(), 9);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(g.buffer(i), expected[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(g.Imin, -15.0f);
    EXPECT_EQ(g.Imax, 9.0f);
    // No monitor line: the monitor is 1, as the other readers have it; the time is not given.
    EXPECT_EQ(g.Monit(5), 1.0f);
    EXPECT_EQ(g.C_Monit(5), "1");
    EXPECT_EQ(g.countTime(5), 42.0f);
}

TEST_F(JulichTest, MalformedTruncatedAndMissingFiles) {
    write("tmp/good.dat", julichText({"16", numbered(16)}));
    ASSERT_EQ(FVreadJulich(path("tmp/good.dat"), 5), 0);
    const Array1<float> before = g.buffer;
    const float monitor = g.Monit(5);

    std::vector<std::string> word = numbered(16);
    word[10] = "x";
    std::string sevenThenNine = julichText({"16", numbered(16)});
    sevenThenNine.replace(sevenThenNine.find("  8\r\n  9"), 8, "\r\n  8  9");
    JulichLayout badMonitor{"16", numbered(16)};
    badMonitor.monitor = "lots";
    struct Case {
        std::string content, why;
    };
    const Case cases[] = {
        {"", "it has no (Data_Field line"},
        {julichText({"", numbered(16)}), "it has no (Data_Field line"},
        {julichText({"10", numbered(10)}), "its data field of 10 values is not a square map"},
        {julichText({"16k", numbered(16)}), "line 7 gives a data field of \"16k\" values"},
        {julichText({"0", {}}), "line 7 gives a data field of \"0\" values"},
        {julichText({"1999396", numbered(8)}), "line 7 gives a data field of \"1999396\" values"},
        {julichText({"16", numbered(8)}).substr(0, julichText({"16", numbered(8)}).find("End")),
         "it ends after 8 of its 16 values"},
        {julichText({"16", word}), "line 10 holds \"x\", not a number"},
        {sevenThenNine, "line 9 holds 7 values, not 8"},
        {julichText(badMonitor), "line 4 gives the monitor \"lots\", not a number"},
    };
    for (const Case& c : cases) {
        write("tmp/bad.dat", c.content);
        forms::clearMessages();
        EXPECT_EQ(FVreadJulich(path("tmp/bad.dat"), 5), 10) << c.why;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.why;
        EXPECT_EQ(forms::shownMessages()[0],
                  "Type of file : " + path("tmp/bad.dat") + " is unknown\n\r" + c.why);
        EXPECT_EQ(g.buffer, before) << c.why;
        EXPECT_EQ(g.Monit(5), monitor) << c.why;
    }

    forms::clearMessages();
    EXPECT_EQ(FVreadJulich(path("tmp/none.dat"), 5), 11);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + path("tmp/none.dat"));
    EXPECT_EQ(g.buffer, before);
}
