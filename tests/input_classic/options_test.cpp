#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form1.h"
#include "app/numeric_text.h"
#include "input_classic/fenterdata.h"
#include "input_classic/options.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/typing.h"

namespace {

class OptionsTest : public ClassicInputTest {};

TEST_F(OptionsTest, BinningAndNormalisationCycles) {
    struct Step {
        float value;
        const char* caption;
    };
    g.binning = 1;
    for (const Step& s : {Step{2, "2 x 2 binning"}, Step{4, "4 x 4 binning"}, Step{1, "no binning"}}) {
        f->Cbinning.Click();
        EXPECT_EQ(g.binning, s.value);
        EXPECT_EQ(f->Cbinning.Caption(), s.caption);
    }
    g.inormMonit = 1;
    for (const Step& s :
         {Step{0, "norm monit off"}, Step{2, "divide by monit"}, Step{1, "norm to 1st monit"}}) {
        f->CnormMonit.Click();
        EXPECT_EQ(g.inormMonit, s.value);
        EXPECT_EQ(f->CnormMonit.Caption(), s.caption);
    }
    // A value outside a cycle stays, and so does the caption.
    g.binning = 3;
    f->Cbinning.Click();
    EXPECT_EQ(g.binning, 3);
    EXPECT_EQ(f->Cbinning.Caption(), "no binning");
    g.inormMonit = 5;
    f->CnormMonit.Click();
    EXPECT_EQ(g.inormMonit, 5);
}

TEST_F(OptionsTest, SmoothingSwitch) {
    g.ismooth = 0;
    g.tsmooth = 0.2f;
    f->Csmooth.Click();
    EXPECT_EQ(g.ismooth, 1);
    EXPECT_EQ(f->Csmooth.Caption(), "smooth data below : ");
    EXPECT_TRUE(f->Tsmooth.Visible());
    EXPECT_EQ(f->Tsmooth.Text(), "0.2");
    EXPECT_EQ(read("datv/Csmooth.txt"), " 1 \r\n .2 \r\n");

    f->Csmooth.Click();
    EXPECT_EQ(g.ismooth, 0);
    EXPECT_EQ(f->Csmooth.Caption(), "no smoothing");
    EXPECT_FALSE(f->Tsmooth.Visible());
    EXPECT_EQ(read("datv/Csmooth.txt"), " 0 \r\n .2 \r\n");

    g.ismooth = 2;
    f->Csmooth.Click();
    EXPECT_EQ(g.ismooth, 1);
}

TEST_F(OptionsTest, ChoicesGoToTheirSettingsFiles) {
    f->CCalMethod.Text("line_column");
    f->CCalMethod.Click();
    EXPECT_EQ(g.LCCalMeth, "line_column");
    EXPECT_EQ(read("datv/CalMeth.txt"), "line_column\r\n");
    f->CWDC.Text("data_file");
    f->CWDC.Click();
    EXPECT_EQ(g.LCWavDist, "data_file");
    EXPECT_EQ(read("datv/CWavDist.txt"), "data_file\r\n");

    f->TCalThresh.Text("0.35");
    EXPECT_EQ(g.calThresh, 0.35f);
    // A text that is no threshold (yet) leaves the one in force: OK refuses it.
    for (const char* partial : {"", "-", "1e400", "0.3x"}) {
        f->TCalThresh.Text(partial);
        EXPECT_EQ(g.calThresh, 0.35f) << partial;
    }
}

TEST_F(OptionsTest, CadmiumConstantsOnEnter) {
    g.CadAv = 7;
    f->TCadAv.Text("1.5E2");
    f->TCadAv.KeyPress('2');
    EXPECT_EQ(g.CadAv, 7); // only Enter takes the value
    f->TCadAv.KeyPress(13);
    EXPECT_EQ(f->TCadAv.Text(), "150");
    EXPECT_EQ(g.CadAv, 150);

    g.CadMon = 9;
    f->TCadMon.Text("12x");
    f->TCadMon.KeyPress(13);
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{"The cadmium monitor: There is an invalid character:  x"});
    EXPECT_EQ(g.CadMon, 9);
    f->TCadMon.Text("2500");
    f->TCadMon.KeyPress(13);
    EXPECT_EQ(g.CadMon, 2500);
}

// The water factor and the cadmium boxes take at Enter what every box takes, a finite single, and refuse any
// other text naming the box, the value in force kept: an infinity or a denormal in force would give a history
// that cannot be replayed, a negative water factor would turn every intensity over. 0 in Fw is 1; the cadmium
// constants take any single (not both above 0: no cadmium correction).
TEST_F(OptionsTest, TheWaterFactorAndCadmiumBoxesTakeFiniteSinglesAlone) {
    const std::string beyond = std::string(kBeyondSingleRange) + ":  ";
    const std::string seventy(70, '9');
    const struct {
        forms::TextBox FEnterData::*box;
        float* inForce;
        std::string typed;
        float taken;      // when nothing is said
        std::string said; // the message, "" when taken
    } cases[] = {
        {&FEnterData::FW, &g.Fw, "3.5e38", 0, "The water factor Fw: " + beyond + "3.5e38"},
        {&FEnterData::FW, &g.Fw, seventy, 0, "The water factor Fw: " + beyond + seventy},
        {&FEnterData::FW, &g.Fw, "-1", 0,
         "The water factor Fw: The water factor must not be below 0 (0 is taken as 1):  -1"},
        {&FEnterData::FW, &g.Fw, "1e-39", 0,
         "The water factor Fw: The water factor is too small for a single float (below 1.175495E-38):  "
         "1e-39"},
        {&FEnterData::FW, &g.Fw, "2.5x", 0, "The water factor Fw: There is an invalid character:  x"},
        {&FEnterData::FW, &g.Fw, "2", 2, ""},
        {&FEnterData::FW, &g.Fw, "0", 1, ""},
        {&FEnterData::FW, &g.Fw, "1.5E2", 150, ""},
        {&FEnterData::TCadAv, &g.CadAv, "3.5e38", 0, "The cadmium average: " + beyond + "3.5e38"},
        {&FEnterData::TCadAv, &g.CadAv, "3.5E38", 0, "The cadmium average: " + beyond + "3.5E38"},
        {&FEnterData::TCadAv, &g.CadAv, "-5", -5, ""},
        {&FEnterData::TCadMon, &g.CadMon, "1e-39", 0,
         "The cadmium monitor: The cadmium monitor is too small for a single float (below 1.175495E-38):  "
         "1e-39"},
        {&FEnterData::TCadMon, &g.CadMon, seventy, 0, "The cadmium monitor: " + beyond + seventy},
        {&FEnterData::TCadMon, &g.CadMon, "0", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        *c.inForce = 7;
        forms::clearMessages();
        forms::TextBox& box = f->*c.box;
        typeInto(box, c.typed);
        box.KeyPress(13);
        if (c.said.empty()) {
            EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages()[0];
            EXPECT_EQ(*c.inForce, c.taken);
        } else {
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.said});
            EXPECT_EQ(*c.inForce, 7);
        }
    }
    // An emptied water factor box is 1.
    typeInto(f->FW, "");
    f->FW.KeyPress(13);
    EXPECT_EQ(f->FW.Text(), "1.");
    EXPECT_EQ(g.Fw, 1);
}

TEST_F(OptionsTest, QuitEndsTheProgram) {
    f->CmdQE.Click();
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<FEnterData>());
}

} // namespace
