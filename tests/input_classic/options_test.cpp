#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "input_classic/options.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "state/program_state.h"
#include "support/classic_input.h"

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
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"There is an invalid character:  x"});
    EXPECT_EQ(g.CadMon, 9);
    f->TCadMon.Text("2500");
    f->TCadMon.KeyPress(13);
    EXPECT_EQ(g.CadMon, 2500);
}

TEST_F(OptionsTest, QuitEndsTheProgram) {
    f->CmdQE.Click();
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<FEnterData>());
}

} // namespace
