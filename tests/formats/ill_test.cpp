#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "formats/ill.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/ill_fixtures.h"
#include "support/program_dir.h"

namespace {

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back(std::to_string(i));
    return v;
}

class IllTest : public ReaderTest {
protected:
    static std::string cartit(int k, int s) { return g.C_Cartit((k - 1) * 25 + s); }
};

} // namespace

TEST_F(IllTest, ARawRunFillsTheTransposedMapAndTheSlot) {
    IllLayout layout;
    layout.values = numbered(128 * 128);
    ASSERT_EQ(FVreadILL(file("012345", illFile(layout)), 5), 1);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(g.nx, 128);
    EXPECT_EQ(g.ny, 128);
    EXPECT_EQ(g.inxny, 16384);
    ASSERT_EQ(g.buffer.size(), 16384);
    EXPECT_EQ(g.buffer(1), 1.0f);
    EXPECT_EQ(g.buffer(129), 2.0f); // the file's second value: cell (2, 1)
    EXPECT_EQ(g.buffer(2), 129.0f); // the file's 129th value: cell (1, 2)
    EXPECT_EQ(g.buffer(16384), 16384.0f);
    EXPECT_EQ(g.Imin, 1.0f);
    EXPECT_EQ(g.Imax, 16384.0f);
    EXPECT_EQ(g.bufferu2.size(), 16384);
    EXPECT_EQ(g.bufferu2(16384), 0.0f);
    EXPECT_EQ(g.calibrdat, "R");
    EXPECT_EQ(g.calibrmark, "RRRRRRRRRR");

    EXPECT_EQ(g.countTime(5), 600.0f);
    EXPECT_EQ(cartit(8, 5), "600");
    EXPECT_EQ(g.Monit(5), 250.0f);
    EXPECT_EQ(g.C_Monit(5), "250");
    EXPECT_EQ(cartit(9, 5), "250");
    EXPECT_EQ(g.Dist(5), 2500.0f);
    EXPECT_EQ(g.C_Dist(5), "2500");
    EXPECT_EQ(g.Wav(5), 6.0f);
    EXPECT_EQ(g.C_Wav(5), "6");
    EXPECT_EQ(g.Ecell, 7.5f);
    EXPECT_EQ(g.Trans(5), 1.0f);
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(cartit(1, 5), "012345");
    EXPECT_EQ(cartit(2, 5), "exp_5-12-345   ");
    EXPECT_EQ(cartit(3, 5), "    sample water 1mm");
    EXPECT_EQ(cartit(5, 5), "12-Jan-06");
    EXPECT_EQ(cartit(6, 5), "11:32:52");
    EXPECT_EQ(g.Monit(6), 0.0f);
    EXPECT_EQ(cartit(2, 6), "");

    // The header part: the joined text up to the first "I" of the last run of four.
    const std::string header = read("ILLheader.txt");
    EXPECT_EQ(header.rfind("RRRRR\n12345       1       0\n" + std::string(80, 'A'), 0), 0u);
    const std::string end = "\n1       0       0\n" + std::string(77, 'I') + "\r\n";
    EXPECT_EQ(header.substr(header.size() - end.size()), end);

    // A monitor of 0 becomes 1.
    layout.values = numbered(4);
    layout.countLine[5] = 0;
    ASSERT_EQ(FVreadILL(file("012346", illFile(layout)), 6), 1);
    EXPECT_EQ(g.Monit(6), 1.0f);
    EXPECT_EQ(g.C_Monit(6), "1");
    EXPECT_EQ(g.nx, 2);
}

TEST_F(IllTest, ACorrectedRunReadsTouchingValuesAndEveryError) {
    // 11 x 11 = 121 values in exponent form without blanks between them, signs alternating; 121
    // errors, the last one alone on its line.
    const int side = 11, n = side * side;
    IllLayout layout;
    layout.kind = 'C';
    std::vector<std::string> texts;
    layout.countBlock = "     121\n";
    char v[32];
    for (int k = 1; k <= n; ++k) {
        std::snprintf(v, sizeof v, "%.3E", (k % 2 ? 1.0 : -1.0) * k * 1.234);
        texts.push_back(v);
        layout.countBlock += v;
        if (k % 5 == 0 || k == n) layout.countBlock += "\n";
        std::snprintf(v, sizeof v, "%10.4E", k * 0.01);
        layout.errors.push_back(v);
    }
    g.ndlu = 2;
    ASSERT_EQ(FVreadILL(file("54321", illFile(layout)), 5), 1);
    EXPECT_EQ(g.nx, side);
    EXPECT_EQ(g.calibrdat, "C");
    EXPECT_EQ(g.calibrmark, "CCCCCCCCCC");
    auto cell = [&](int k) { return ((k - 1) % side) * side + (k - 1) / side + 1; }; // file order k
    for (int k : {1, 2, 3, 12, 120, 121}) {
        EXPECT_EQ(g.buffer(cell(k)), std::stof(texts[static_cast<size_t>(k - 1)])) << k;
        EXPECT_EQ(g.bufferu2(cell(k)), std::stof(layout.errors[static_cast<size_t>(k - 1)])) << k;
    }
    EXPECT_EQ(g.buffer(cell(2)), -2.468f); // "1.234E+00-2.468E+00": the second keeps its sign
    EXPECT_EQ(g.bufferu2(n), 1.21f);       // the last error, alone on its line
    EXPECT_EQ(g.bufferu2.size(), 2 * n);   // room for the errors of every data file loaded
    EXPECT_EQ(g.Imax, std::stof(texts[120]));
    EXPECT_EQ(g.Imin, std::stof(texts[119]));
    // A corrected file's counting time and monitor are values 3 and 5.
    EXPECT_EQ(g.countTime(5), 300.0f);
    EXPECT_EQ(g.Monit(5), 100.0f);
}

TEST_F(IllTest, TheFileNameMustBeARunNumber) {
    IllLayout layout;
    layout.values = numbered(4);
    struct Case {
        const char* path; // in tmp/
        const char* written;
        int result;
    };
    const Case cases[] = {
        {"012345", "012345", 1},
        {"012345.dat", "012345.dat", 10},
        {"012345.", "012345", 1}, // the point at the end is no part of the name
        {"run12", "run12", 10},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        file(c.written, illFile(layout));
        EXPECT_EQ(FVreadILL(path(std::string("tmp/") + c.path), 5), c.result) << c.path;
        if (c.result == 10) {
            ASSERT_EQ(forms::shownMessages().size(), 1u) << c.path; // at every refused file
            EXPECT_EQ(forms::shownMessages()[0], "Are you sure this is a file with ILL format ?\n\r"
                                                 "Please check the data format box (top left)");
        } else {
            EXPECT_TRUE(forms::shownMessages().empty()) << c.path;
        }
    }
}

// A field of any length is quoted short in the debug log and in a refusal.
TEST_F(IllTest, LongFieldsAreQuotedShort) {
    const std::string x(100000, '1');
    IllLayout layout;
    layout.values = numbered(4);
    layout.dateLine = "12-Jan-06 " + x;
    ASSERT_EQ(FVreadILL(file("012345", illFile(layout)), 5), 1);
    EXPECT_EQ(cartit(6, 5), x); // the slot keeps it whole
    EXPECT_LT(read("DebugFile.txt").size(), 3000u);

    layout.dateLine = "12-Jan-06 11:32:52";
    layout.countBlock = "       " + x + "\n       1       2       3       4\n";
    forms::clearMessages();
    EXPECT_EQ(FVreadILL(file("012346", illFile(layout)), 5), 10);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The file " + path("tmp/012346") +
                                             " is not a complete ILL file:\n\rits integer block gives \"" +
                                             x.substr(0, 40) + "…\" as its number of values");
    EXPECT_LT(read("DebugFile.txt").size(), 6000u);
}

TEST_F(IllTest, MalformedRunsAreRefusedWithAMessage) {
    auto run = [](const std::function<void(IllLayout&)>& change) {
        IllLayout layout;
        layout.values = numbered(16);
        change(layout);
        return illFile(layout);
    };
    const std::string whole = run([](IllLayout&) {});
    auto without = [&](const std::string& line) { return replacedAll(whole, line, ""); };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"a count that is not a square", run([](IllLayout& s) { s.values = numbered(15); })},
        {"fewer values than its count", run([](IllLayout& s) {
             s.count = "16";
             s.values = numbered(15);
         })},
        {"no values", run([](IllLayout& s) {
             s.count = "0";
             s.values.clear();
         })},
        {"a count that is no number", run([](IllLayout& s) { s.count = "16x"; })},
        {"a value that is no number", run([](IllLayout& s) { s.values[6] = "12x4"; })},
        {"no integer block", without(marker('I'))},
        {"no S block", without(marker('S'))},
        {"no floating-point block", without(marker('F'))},
        {"no text block", replacedAll(whole, marker('A'), "text\n")},
        {"cut within the floating-point block", whole.substr(0, whole.find(marker('S')) - 600)},
        {"a corrected run without errors", run([](IllLayout& s) { s.kind = 'C'; })},
        // Values no single float holds once in the program's units (mm, thousands of counts).
        {"a wavelength beyond the single floats", run([](IllLayout& s) { s.wavelength = 3.5e38; })},
        {"a distance beyond the single floats in mm", run([](IllLayout& s) { s.distance = 1e36; })},
        {"a corrected run short of one error", run([](IllLayout& s) {
             s.kind = 'C';
             s.errors.assign(15, "1.0000E-01");
         })},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        g.nx = 77;
        g.buffer.redim(1, 3, 5.0f);
        g.Monit(5) = 9.0f;
        const std::string p = file("012345", c.text);
        EXPECT_EQ(FVreadILL(p, 5), 10) << c.what;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.what;
        EXPECT_EQ(forms::shownMessages()[0].rfind("The file " + p + " is not a complete ILL file:\n\r", 0),
                  0u)
            << forms::shownMessages()[0];
        EXPECT_EQ(g.nx, 77) << c.what;
        EXPECT_EQ(g.buffer.size(), 3) << c.what;
        EXPECT_EQ(g.Monit(5), 9.0f) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(path("ILLheader.txt")));
    forms::clearMessages();
    EXPECT_EQ(FVreadILL(path("tmp/999999"), 5), 11);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + path("tmp/999999"));
}
