// The correction settings of the classic input as the user meets them: the calibration threshold box and
// the smoothing threshold box hold what the corrections use, from the first load on, through a typed
// value and through the form closed and opened again. A water whose weak cells lie outside the beam
// catcher shows the threshold acting; the corrected cells are computed here from the calibration's rule.
#include <gtest/gtest.h>

#include <cfloat>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/form1.h"
#include "app/numeric_text.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "reduction/correction.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/typing.h"
#include "support/weak_water.h"
#include "workspace/form3.h"

namespace {

using weak_water::kSize;
using weak_water::kWater;

constexpr uint32_t kFlat = 200; // counts of every cell of the sample

class CorrectionSettingsTest : public ClassicInputTest {
protected:
    void SetUp() override {
        ClassicInputTest::SetUp();
        g.iHelpBeg = 0;
        weak_water::writeWater(path("sample/KQweakwater.dat"));
        g.iCalFile = g.iDataFile = 1;
        g.C_fn(2) = path("sample/KQweakwater.dat");
        g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = path("sample/KQflat.dat");
        g.ndlu = 1;
        g.NbSamples = 0;
    }
    void sample(const std::function<uint32_t(int, int)>& counts) const {
        weak_water::writeSample(path("sample/KQflat.dat"), counts);
    }
    // The form closed with its close box, then opened again from the start panel.
    void reopen() {
        f->widget()->close();
        forms::collectUnloaded();
        ASSERT_FALSE(forms::isLoaded<FEnterData>());
        forms::form<Form1>().FullSoft0_Click();
        f = &forms::form<FEnterData>();
    }
    // Where the corrected map differs from `expected(x, y)`: the count of cells and the first of them.
    static std::string differences(const std::function<float(int, int)>& expected) {
        int n = 0;
        std::string first;
        for (int x = 1; x <= kSize; ++x)
            for (int y = 1; y <= kSize; ++y) {
                const float shown = g.SampleInt((x - 1) * kSize + y), want = expected(x, y);
                if (std::fabs(shown - want) <= 1e-5f * std::fabs(want)) continue;
                if (n++ == 0)
                    first = " first at (" + std::to_string(x) + ", " + std::to_string(y) +
                            "): " + std::to_string(shown) + " for " + std::to_string(want);
            }
        return std::to_string(n) + " cells differ" + first;
    }
    // The one flat file corrected by the weak water alone: its counts over the cell's efficiency (water
    // counts over the flat part's), 0 under the catcher and where the water holds no more than the
    // threshold's share of the flat part.
    static float corrected(int x, int y, float counts, float threshold) {
        const uint32_t w = weak_water::waterCounts(x, y);
        if (weak_water::underCatcher(x, y) || !(static_cast<float>(w) > threshold * kWater)) return 0;
        return counts / (static_cast<float>(w) / kWater);
    }
    static std::string configurationLine(const std::string& history) {
        const size_t at = history.rfind("Configuration\r\n") + 15;
        return history.substr(at, history.find("\r\n", at) - at);
    }
};

const std::string kNone = "0 cells differ";

// A fresh program corrects with the threshold its box shows; a threshold typed acts at the next OK; the
// form closed and opened again shows the one in force and corrects with it.
TEST_F(CorrectionSettingsTest, TheThresholdBoxHoldsTheThresholdInForce) {
    sample([](int, int) { return kFlat; });
    EXPECT_EQ(f->TCalThresh.Text(), "0.2");
    EXPECT_EQ(g.calThresh, 0.2f);
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages()[0];
    // The weak tube (10 %) and the shadow (5 %) lie below 20 % of the water: both are left out.
    EXPECT_EQ(differences([](int x, int y) { return corrected(x, y, kFlat, 0.2f); }), kNone);
    EXPECT_EQ(g.SampleInt((weak_water::kWeakColumn - 1) * kSize + 10), 0.0f);

    // 8 %: the weak tube is kept (ten times the flat cells), the shadow is not.
    f->TCalThresh.Text("0.08");
    f->EnterDataOK_Click();
    EXPECT_EQ(differences([](int x, int y) { return corrected(x, y, kFlat, 0.08f); }), kNone);
    EXPECT_FLOAT_EQ(g.SampleInt((weak_water::kWeakColumn - 1) * kSize + 10), 10.0f * kFlat);
    EXPECT_EQ(configurationLine(readTextFile(g.histoPath)),
              "stored_values 0 0 cell_by_cell 6 2000 64.5 64.5 4 MOKQ_MO20_(ORN) 0 1 0 0 0.08 1 1");

    reopen();
    EXPECT_EQ(f->TCalThresh.Text(), "0.08");
    EXPECT_EQ(g.calThresh, 0.08f);
    f->CreadFilesOK_Click();
    EXPECT_EQ(differences([](int x, int y) { return corrected(x, y, kFlat, 0.08f); }), kNone);

    // 0: every cell with water counts, the shadow twenty times the flat cells.
    f->TCalThresh.Text("0");
    f->EnterDataOK_Click();
    EXPECT_EQ(differences([](int x, int y) { return corrected(x, y, kFlat, 0); }), kNone);
    EXPECT_FLOAT_EQ(g.SampleInt((64 - 1) * kSize + 70), 20.0f * kFlat); // 5.5 cells from the centre
}

// With smoothing on, the threshold typed in its box is the one the smoothing uses from OK on, and the one
// the input records; a box that holds no number is refused at OK with nothing done.
TEST_F(CorrectionSettingsTest, ATypedSmoothingThresholdIsUsed) {
    // One weak cell among flat ones, far from the catcher and the weak tube.
    sample([](int x, int y) { return x == 30 && y == 30 ? 20u : kFlat; });
    const int cell = (30 - 1) * kSize + 30;
    g.ismooth = 0;
    f->Csmooth_Click();
    ASSERT_TRUE(f->Tsmooth.Visible());
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    EXPECT_EQ(g.SampleInt(cell), 20.0f) << "threshold 0: nothing to smooth";

    f->Tsmooth.Text("50");
    f->EnterDataOK_Click();
    EXPECT_EQ(g.tsmooth, 50.0f);
    // (4 x 20 + 2 x 4 x 200 + 4 x 200) / 16, on a flat water.
    EXPECT_EQ(g.SampleInt(cell), 155.0f);
    EXPECT_EQ(configurationLine(readTextFile(g.histoPath)).substr(0, 22), "stored_values 1 50 cel");
    EXPECT_EQ(read("datv/Csmooth.txt"), " 1 \r\n 50 \r\n");

    const std::string history = readTextFile(g.histoPath);
    f->Tsmooth.Text("5O");
    forms::clearMessages();
    f->EnterDataOK_Click();
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{"The smoothing threshold \"5O\" is not a number"});
    EXPECT_EQ(g.lstat, 1);
    EXPECT_EQ(g.tsmooth, 50.0f);
    EXPECT_EQ(readTextFile(g.histoPath), history);
}

// A calibration threshold that is no finite single is refused at OK, as a smoothing threshold that is no
// number is, with nothing done: the input recorded "Infinity", or 0 for a number beyond the doubles, "inf"
// or "NaN". A number beyond the singles is said to be one, not to be no number.
TEST_F(CorrectionSettingsTest, AnInfiniteCalibrationThresholdIsRefused) {
    sample([](int, int) { return kFlat; });
    f->TCalThresh.Text("0.08");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    const std::string history = readTextFile(g.histoPath);
    struct Case {
        const char* typed;
        bool beyond; // a number beyond the singles
    };
    for (const Case c : {Case{"1e39", true}, Case{"-1E39", true}, Case{"1e400", true}, Case{"1e999", true},
                         Case{"inf", false}, Case{"NaN", false}, Case{"0.1x", false}, Case{"", false}}) {
        SCOPED_TRACE(c.typed);
        f->TCalThresh.Text(c.typed);
        EXPECT_EQ(g.calThresh, 0.08f);
        forms::clearMessages();
        f->EnterDataOK_Click();
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        const std::string& said = forms::shownMessages()[0];
        EXPECT_EQ(said.rfind("The calibration threshold: ", 0), 0u) << said;
        if (c.beyond)
            EXPECT_EQ(said,
                      std::string("The calibration threshold: ") + kBeyondSingleRange + ":  " + c.typed);
        else
            EXPECT_EQ(said.find("beyond"), std::string::npos) << said;
        EXPECT_EQ(g.lstat, 1);
        EXPECT_EQ(g.calThresh, 0.08f);
        EXPECT_EQ(readTextFile(g.histoPath), history);
    }
    // The largest single is a threshold; above every cell of the water, it says so.
    f->TCalThresh.Text("3.4028235E+38");
    forms::clearMessages();
    f->EnterDataOK_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{calibrationBelowThresholdText()});
    EXPECT_EQ(g.calThresh, FLT_MAX);
}

// OK takes the water factor and the cadmium constants the boxes show, typed without Enter, as it takes the
// thresholds: the map is corrected with them and the input records them. A box that holds no finite single,
// or a water factor below 0, is refused at OK naming it, nothing done: neither the history nor a context
// file ever holds a value its reader refuses ("Infinity" stopped the replay at the configuration line).
TEST_F(CorrectionSettingsTest, OKTakesTheWaterFactorAndCadmiumTheBoxesShow) {
    sample([](int, int) { return kFlat; });
    f->CReadFiles_Click();
    typeInto(f->FW, "2");
    f->EnterDataOK_Click();
    ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages()[0];
    EXPECT_EQ(g.Fw, 2.0f);
    EXPECT_EQ(differences([](int x, int y) { return 2 * corrected(x, y, kFlat, 0.2f); }), kNone);
    EXPECT_EQ(configurationLine(readTextFile(g.histoPath)),
              "stored_values 0 0 cell_by_cell 6 2000 64.5 64.5 4 MOKQ_MO20_(ORN) 0 2 0 0 0.2 1 1");

    // The cadmium constants typed without Enter, one with an exponent.
    typeInto(f->TCadAv, "10");
    typeInto(f->TCadMon, "2.5E3");
    f->EnterDataOK_Click();
    EXPECT_EQ(g.CadAv, 10.0f);
    EXPECT_EQ(g.CadMon, 2500.0f);
    EXPECT_NE(configurationLine(readTextFile(g.histoPath)).find(" 2 10 2500 0.2 "), std::string::npos);

    const std::string history = readTextFile(g.histoPath), fastStart = read("datv/FastStart.txt");
    const std::string beyond = std::string(kBeyondSingleRange) + ":  ";
    const struct {
        forms::TextBox FEnterData::*box;
        const char* typed;
        std::string said;
    } refused[] = {
        {&FEnterData::FW, "3.5e38", "The water factor Fw: " + beyond + "3.5e38"},
        {&FEnterData::FW, "-1",
         "The water factor Fw: The water factor must not be below 0 (0 is taken as 1):  -1"},
        {&FEnterData::FW, "1e-39",
         "The water factor Fw: The water factor is too small for a single float (below 1.175495E-38):  "
         "1e-39"},
        {&FEnterData::TCadAv, "3.5e38", "The cadmium average: " + beyond + "3.5e38"},
        {&FEnterData::TCadMon, "1e-39",
         "The cadmium monitor: The cadmium monitor is too small for a single float (below 1.175495E-38):  "
         "1e-39"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        forms::TextBox& box = f->*c.box;
        const std::string before = box.Text();
        typeInto(box, c.typed);
        forms::clearMessages();
        f->EnterDataOK_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.said});
        EXPECT_EQ(g.lstat, 1);
        EXPECT_EQ(g.Fw, 2.0f);
        EXPECT_EQ(g.CadAv, 10.0f);
        EXPECT_EQ(g.CadMon, 2500.0f);
        EXPECT_EQ(readTextFile(g.histoPath), history);
        EXPECT_EQ(read("datv/FastStart.txt"), fastStart);
        typeInto(box, before);
    }
    // The user's steps: 3.5e38 in Fw with Enter, the files read, OK.
    typeInto(f->FW, "3.5e38");
    f->FW.KeyPress(13);
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    EXPECT_EQ(g.Fw, 2.0f);
    for (const std::string& text : {readTextFile(g.histoPath), read("datv/FastStart.txt")})
        for (const char* bad : {"Infinity", "NaN"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
}

// The calibration method chosen after the files were read is the one the next OK corrects with (and the
// one the input records): the shadow, left out cell by cell, is in with the line/column pseudo-matrix.
TEST_F(CorrectionSettingsTest, TheMethodChosenAfterReadingIsTheOneInForce) {
    sample([](int, int) { return kFlat; });
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    const int shadow = (64 - 1) * kSize + 70;
    EXPECT_EQ(g.SampleInt(shadow), 0.0f);
    f->CCalMethod.Text("line_column");
    f->CCalMethod_Click();
    EXPECT_EQ(g.nnormt, 2);
    f->EnterDataOK_Click();
    EXPECT_EQ(g.SampleInt(shadow), static_cast<float>(kFlat));
    EXPECT_NE(configurationLine(readTextFile(g.histoPath)).find(" line_column "), std::string::npos);
}

// The line/column pseudo-matrix replaces the water by the product of its column and row means over the
// band of 0.5 to 1.7 times its mean: the weak tube's column holds no cell of the band and becomes 0, every
// other cell the flat part's mean (the shadow among them). No threshold below that leaves out more.
TEST_F(CorrectionSettingsTest, TheLineColumnWaterLeavesOutTheWeakTubeAtEveryThreshold) {
    sample([](int, int) { return kFlat; });
    f->CCalMethod.Text("line_column");
    f->CCalMethod_Click();
    for (const char* threshold : {"0", "0.2", "0.95"}) {
        SCOPED_TRACE(threshold);
        f->TCalThresh.Text(threshold);
        f->CreadFilesOK_Click();
        ASSERT_EQ(g.nnormt, 2);
        EXPECT_EQ(differences([](int x, int y) {
                      return weak_water::underCatcher(x, y) || x == weak_water::kWeakColumn ? 0.0f : kFlat;
                  }),
                  kNone);
    }
}

} // namespace
