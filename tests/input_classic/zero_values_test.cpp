// A value where the correction gives it a meaning: a data file's transmission or thickness of 0 is corrected
// as 1, a role whose transmission is 0 is left out, a data file's negative transmission inverts its
// intensities. Taken at every entry (a box with Enter, a box read at OK, a history's values line), with the
// curve of the value it stands for.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/typing.h"

namespace {

class ZeroValuesTest : public ClassicSampleTest {
protected:
    // The stored curve files of the group "x"; of the filter report its numbers, not the lines that name
    // the files (their folder is the program directory's, a role left out names none).
    std::map<std::string, std::string> curves() const {
        std::map<std::string, std::string> files;
        for (const char* suffix : {"", "I", "q"})
            files[suffix] = read(std::string("tmp/KQsphere_x") + suffix + ".txt");
        for (const std::string& line : crlfLines(read("tmp/KQsphere_xF.txt")))
            if (line.find(" file ") == std::string::npos) files["F"] += line + "\n";
        return files;
    }
    static void expectSame(const std::map<std::string, std::string>& got,
                           const std::map<std::string, std::string>& expected) {
        for (const auto& [suffix, text] : expected)
            EXPECT_TRUE(got.at(suffix) == text) << "tmp/KQsphere_x" << suffix << ".txt differs";
    }
    // The sample set read, `typing` done in the form, OK, the ring, the group stored: the curves.
    std::map<std::string, std::string> treat(const std::function<void()>& typing) {
        f->CReadFiles_Click();
        if (typing) typing();
        f->EnterDataOK_Click();
        applyRing();
        storeGroup("x");
        return curves();
    }
    // A new start of the program in a fresh program directory, the sample set chosen.
    void restart() {
        WindowsTest::SetUp();
        openInput();
        chooseSampleSet();
    }
    static void typeIn(forms::TextBox& box, const std::string& text, std::function<void(int&)> keyPress) {
        typeInto(box, text);
        if (keyPress) {
            int key = 13;
            keyPress(key);
        }
    }
};

TEST_F(ZeroValuesTest, AZeroTransmissionOrThicknessIsTakenAsTheCorrectionTakesIt) {
    struct Case {
        const char* name;
        std::function<forms::TextBox&(FEnterData&)> box;
        std::function<void(FEnterData&, int&)> enter;
        const char* same; // the text whose curve a 0 gives; nullptr: the curve without the reference
    };
    const Case cases[] = {
        {"data transmission", [](FEnterData& f) -> forms::TextBox& { return f.TData1[0]; },
         [](FEnterData& f, int& k) { f.TData1_KeyPress(0, k); }, "1"},
        {"data thickness", [](FEnterData& f) -> forms::TextBox& { return f.ThData1[0]; },
         [](FEnterData& f, int& k) { f.ThData1_KeyPress(0, k); }, "1"},
        {"reference transmission", [](FEnterData& f) -> forms::TextBox& { return f.TReference; },
         [](FEnterData& f, int& k) { f.TReference_KeyPress(k); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        std::map<std::string, std::string> expected;
        if (c.same) {
            expected = treat([&] { typeIn(c.box(*f), c.same, nullptr); });
        } else {
            g.iRefFile = 0;
            g.C_fn(1) = "";
            expected = treat({});
        }
        ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
        ASSERT_FALSE(expected[""].empty());

        for (const bool withEnter : {false, true}) {
            SCOPED_TRACE(withEnter ? "typed, Enter" : "typed, read at OK");
            restart();
            const auto curves = treat([&] {
                typeIn(c.box(*f), "0",
                       withEnter ? std::function<void(int&)>([&](int& k) { c.enter(*f, k); }) : nullptr);
            });
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            expectSame(curves, expected);
            const std::string history = readTextFile(g.histoPath);

            // The history holds the 0 and replays to the same curves.
            SCOPED_TRACE("its history replayed");
            EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
            expectSame(this->curves(), expected);
        }
    }
}

// The sample set with the data transmission -0.83 gives minus the map and the curve of 0.83 (the file's
// own), with the same errors: the reference was added instead of subtracted, and the stored curve was
// inverted back by its normalisation, with errors below 0.
TEST_F(ZeroValuesTest, ANegativeDataTransmissionInvertsTheMapAndTheCurve) {
    const std::map<std::string, std::string> expected = treat({});
    ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    const std::vector<float> I(g.SampleInt.data(), g.SampleInt.data() + g.inxny),
        E(g.SampleErr.data(), g.SampleErr.data() + g.inxny);
    const std::vector<std::string> rows = crlfLines(expected.at(""));
    ASSERT_GT(rows.size(), 20u);
    // Each stored row as it is for -0.83: the same Q and error, minus the intensity.
    std::string inverted;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        std::string q, i, e;
        in >> q >> i >> e;
        ASSERT_NE(i, "0.0000000") << row;
        inverted += q + "  " + (i[0] == '-' ? i.substr(1) : "-" + i) + "  " + e + "\r\n";
    }

    for (const bool withEnter : {false, true}) {
        SCOPED_TRACE(withEnter ? "typed, Enter" : "typed, read at OK");
        restart();
        const auto curves = treat([&] {
            typeIn(f->TData1[0], "-0.83",
                   withEnter ? std::function<void(int&)>([&](int& k) { f->TData1_KeyPress(0, k); })
                             : nullptr);
        });
        // The graph says so, once in a run of the program.
        const std::vector<std::string> negative = {"Intensity is negative for all pixels"};
        EXPECT_EQ(forms::shownMessages(), negative);
        EXPECT_EQ(g.Trans(g.Nbc + 1), -0.83f);
        ASSERT_EQ(g.inxny, static_cast<int32_t>(I.size()));
        size_t differ = 0;
        for (size_t k = 0; k < I.size(); ++k)
            if (g.SampleInt(static_cast<long>(k) + 1) != -I[k] ||
                g.SampleErr(static_cast<long>(k) + 1) != E[k])
                ++differ;
        EXPECT_EQ(differ, 0u) << "cells not minus those of 0.83, or of other errors";
        EXPECT_EQ(curves.at(""), inverted);

        // The history holds -0.83 and replays to the same curve.
        SCOPED_TRACE("its history replayed");
        EXPECT_EQ(replayInFreshProgram(readTextFile(g.histoPath)), negative);
        EXPECT_EQ(this->curves().at(""), inverted);
    }
}

} // namespace
