/*
 * Drives the batch window's buttons and lists and checks what they leave in the program state `g`,
 * in the window's controls and in the message boxes. A test sets up `g` and the control texts,
 * calls Click() and then reads both sides back, since a click is expected to keep state and
 * captions in step. For a list the text or index has to be set before the click, because the
 * handler acts on the current choice. Starting values are mostly chosen to differ from the
 * expected ones, so that a click that does nothing fails. One test needs no window and checks the
 * format name lookup directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/form1.h"
#include "app/input_in_force.h"
#include "batch_window.h"
#include "input_batch/batch_form.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_classic/source_table.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

class BatchButtonsTest : public OpenBatchWindowTest {
protected:
    // Makes n file names wait to be placed: N1 to Nn, counted from 1, with their number in g.nta.
    // Entries above n keep what an earlier call wrote, so g.nta alone says how many count.
    static void pending(int n) {
        g.nta = static_cast<int16_t>(n);
        for (int i = 1; i <= n; ++i) g.pendingNames(i) = "N" + std::to_string(i);
    }
};

TEST_F(BatchButtonsTest, ARoleButtonRefusesMoreNamesThanItsRowHolds) {
    FEnterdata3& w = f();
    struct Case {
        // A reference, so that the click reaches the window's own button and not a copy of it.
        forms::CommandButton& button;
        const char* word;
        int limit;
        const char* message;
    };
    // The two spellings differ from button to button and the messages are compared whole, so they
    // must not be unified here alone. The cases keep pointers into these strings, which therefore
    // have to outlive them.
    const std::string tooBig = "Sorry the number of files is too big > 5";
    const std::string toBig = "Sorry the number of files is to big > 5";
    const Case cases[] = {
        {w.Csubstract, "substract", 5, tooBig.c_str()},
        {w.Ccalibrate, "calibrate", 5, tooBig.c_str()},
        {w.Cbackground, "background", 5, toBig.c_str()},
        {w.Ccadmium, "cadmium", 5, toBig.c_str()},
        {w.CTsubstract, "Tsubstract", 5, tooBig.c_str()},
        {w.CTcalibrate, "Tcalibrate", 5, tooBig.c_str()},
        {w.CTbackground, "Tbackground", 5, toBig.c_str()},
        {w.CemptyBeam, "emptybeam", 4, "Sorry the number of files is too big > 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // A text put here first shows that the refusal itself empties the advice.
        w.Ladvise.Caption("advice");
        // One name more than the row holds: 6 for a limit of 5, 5 for the empty beam's limit of 4.
        pending(c.limit + 1);
        forms::clearMessages();
        c.button.Click();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        // The role is recorded even though its names are refused.
        EXPECT_EQ(g.sWhere, c.word);
        EXPECT_EQ(g.nta, c.limit + 1); // still pending
        EXPECT_EQ(w.Ladvise.Caption(), "");
        EXPECT_EQ(w.Ladvise.BackColor(), forms::RGB(255, 255, 255));
    }
}

TEST_F(BatchButtonsTest, CadmiumHidesTheOtherRolesOfTheDataFrame) {
    FEnterdata3& w = f();
    // All five are shown first, so that those found hidden below were hidden by the click.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&w.Crank[0], &w.Csubstract, &w.Ccalibrate,
                                                                    &w.Cbackground, &w.Ccadmium})
        c->Visible(true);
    pending(0);
    w.Ccadmium.Click();
    EXPECT_FALSE(w.Crank[0].Visible());
    EXPECT_FALSE(w.Csubstract.Visible());
    EXPECT_FALSE(w.Ccalibrate.Visible());
    EXPECT_FALSE(w.Cbackground.Visible());
    EXPECT_TRUE(w.Ccadmium.Visible());
}

TEST_F(BatchButtonsTest, RankButtonsWithoutNamesOnlySetWhereNamesGo) {
    FEnterdata3& w = f();
    pending(0);
    w.TFilename1T[3].Text("X");
    w.TFilename5T[3].Text("Y");
    // Belongs to the next row and has to survive: the click on rank 4 empties only that rank's
    // boxes, at index 3.
    w.TFilename1T[4].Text("Z");
    w.CrankT[3].Click(); // caption "4"
    EXPECT_EQ(g.sWhere, "trans_data");
    EXPECT_EQ(g.rankcur, 4);
    EXPECT_EQ(w.Ladvise.Caption(), "You should input file names");
    EXPECT_EQ(w.TFilename1T[3].Text(), "");
    EXPECT_EQ(w.TFilename5T[3].Text(), "");
    EXPECT_EQ(w.TFilename1T[4].Text(), "Z");

    w.Ladvise.Caption("");
    // Any rank but 1 would do; it shows that the button goes back to the first rank.
    g.rankcur = 9;
    w.Drank.Click();
    EXPECT_EQ(g.sWhere, "raw_data");
    EXPECT_EQ(g.rankcur, 1);
    EXPECT_EQ(w.Ladvise.Caption(), "You should input file names");
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{
             &w.Crank[0], &w.Ttitle[0], &w.Tfilename1[0], &w.Tfilename5[0], &w.Ttransmission[0],
             &w.TthckSample[0], &w.Ltitle, &w.Lfilename, &w.L2transmission})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_FALSE(w.Crank[1].Visible());
}

TEST_F(BatchButtonsTest, TogglesSwitchBackAndForth) {
    FEnterdata3& w = f();
    g.WaterFactorOn = "off";
    // The factor itself must come through both clicks unchanged: the button switches its use, not
    // its value.
    g.WaterFactor = 0.8f;
    w.CwaterFactor.Click();
    EXPECT_EQ(g.WaterFactorOn, "on");
    EXPECT_EQ(w.CwaterFactor.Caption(), "water factor in");
    w.CwaterFactor.Click();
    EXPECT_EQ(g.WaterFactorOn, "off");
    EXPECT_EQ(w.CwaterFactor.Caption(), "water factor off");
    EXPECT_EQ(g.WaterFactor, 0.8f);

    // Relies on the state the window opens with, as does the unit button's "mm" below.
    EXPECT_EQ(g.Wnorm, "on");
    w.CWnorm.Click();
    EXPECT_EQ(g.Wnorm, "off");
    EXPECT_EQ(w.CWnorm.Caption(), "water normalisation off");
    w.CWnorm.Click();
    EXPECT_EQ(w.CWnorm.Caption(), "water normalisation on");

    EXPECT_EQ(w.BLunit.Caption(), "mm");
    w.BLunit.Click();
    EXPECT_EQ(w.BLunit.Caption(), "m");
    EXPECT_EQ(g.batchUnit, "m");
    w.BLunit.Click();
    EXPECT_EQ(g.batchUnit, "mm");

    // A value outside the two states stays.
    g.Wnorm = "maybe";
    w.CWnorm.Click();
    EXPECT_EQ(g.Wnorm, "maybe");
}

TEST_F(BatchButtonsTest, SameTransFilesGivesRankOnesStoredNameToTheFollowingRanks) {
    FEnterdata3& w = f();
    // The last rank sets how many names are made ready: 10 gives 8, so the ninth entry stays
    // untouched, and 2 gives none, which fits lranklast - 2.
    g.lranklast = 10;
    g.C_transFile(1, 1) = "A001";
    w.TFilename1T[0].Text("...A001"); // what a box shows is not the name
    EXPECT_EQ(w.L1transFile.Caption(), "off");
    w.C1transFile.Click();
    EXPECT_EQ(g.SameTrans, "on");
    EXPECT_EQ(w.L1transFile.Caption(), "on");
    EXPECT_EQ(g.sWhere, "trans_data");
    EXPECT_EQ(g.rankcur, 2);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(g.pendingNames(i), "A001") << i;
    EXPECT_NE(g.pendingNames(9), "A001");

    w.C1transFile.Click();
    EXPECT_EQ(w.L1transFile.Caption(), "off");

    // Nothing to give: no rank after rank 2, or no name in rank 1.
    for (int i = 1; i <= 8; ++i) g.pendingNames(i) = "";
    g.lranklast = 2;
    w.C1transFile.Click();
    EXPECT_EQ(g.pendingNames(1), "");
    // Switches the option off again, so that the next click is once more one that switches it on.
    w.C1transFile.Click();
    g.lranklast = 10;
    g.C_transFile(1, 1) = "";
    forms::clearMessages();
    w.C1transFile.Click();
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(g.pendingNames(1), "");
}

TEST_F(BatchButtonsTest, ListsSetTheirChoice) {
    FEnterdata3& w = f();
    const std::pair<const char*, int16_t> formats[] = {
        {"MOKQ_MO20_(ORN)", 1}, {"MOKQ_(ORN)", 1}, {"MOKE_(ORN)", 2}, {"QN-KWE_Berlin", 8}};
    for (const auto& [name, id] : formats) {
        w.CoutFormat.Text(name);
        w.CoutFormat.Click();
        EXPECT_EQ(g.idwrite, id) << name;
    }
    EXPECT_TRUE(messages().empty());

    w.CcalcCorr.Visible(true);
    w.Cwhere.Text("corr_data_1D");
    // Set to 1 before both choices: the corrected data reset it to 0, the raw data leave it alone.
    g.firstInputPlaced = 1;
    w.Cwhere.Click();
    EXPECT_EQ(g.sWhere, "corr_data_1D");
    EXPECT_TRUE(w.FcorrectedFiles.Visible());
    EXPECT_EQ(w.FcorrectedFiles.Left(), w.FTransFiles.Left() + w.FTransFiles.Width() + 100);
    EXPECT_TRUE(w.LfilenameC1.Visible());
    EXPECT_FALSE(w.CcalcCorr.Visible());
    EXPECT_EQ(g.firstInputPlaced, 0);
    g.firstInputPlaced = 1;
    w.Cwhere.Text("raw_data");
    w.Cwhere.Click();
    EXPECT_EQ(g.sWhere, "raw_data");
    EXPECT_EQ(g.firstInputPlaced, 1);
    // Going back to the raw data does not hide the corrected files' frame again.
    EXPECT_TRUE(w.FcorrectedFiles.Visible());

    for (int i = 0; i < w.ComboCalcTrans.ListCount(); ++i) {
        w.ComboCalcTrans.ListIndex(i);
        w.ComboCalcTrans.Click();
        EXPECT_EQ(g.iCalcTrans, i);
        // The four controls belong to the choice at index 2 and are hidden for the others.
        for (const forms::Control* c :
             std::initializer_list<const forms::Control*>{&w.LcalcTrf, &w.LcalcTrt, &w.TcalcTrf, &w.TcalcTrt})
            EXPECT_EQ(c->Visible(), i == 2) << i;
    }

    w.CCalMethod.Text("line_column");
    w.CCalMethod.Click();
    EXPECT_EQ(g.LCCalMeth, "line_column");
    EXPECT_EQ(g.nnormt, 2);
    // The choice is also written to disk, as one line ending in CR LF.
    EXPECT_EQ(read("datv/CalMeth.txt"), "line_column\r\n");
}

TEST(WriteFormat, NamesOfTheSourceTable) {
    EXPECT_EQ(writeFormatOf("MOKQ_MO20_(ORN)"), 1);
    EXPECT_EQ(writeFormatOf("MOKQ_(ORN)"), 1);
    EXPECT_EQ(writeFormatOf("D11_D22_(ILL)"), 3);
    EXPECT_EQ(writeFormatOf("QN-KWE_Berlin"), 8);
    EXPECT_EQ(writeFormatOf("CAEP64"), 15);
    // Names are matched with their case; an unknown or empty one gives no value instead of a
    // default id.
    EXPECT_EQ(writeFormatOf("mokq_(orn)"), std::nullopt);
    EXPECT_EQ(writeFormatOf(""), std::nullopt);
}

// The "Data format" list chooses the batch's own format and sets its unit back to mm; a name outside the
// source table leaves the batch's as it was, and the list shows it again. A format chosen for the program
// elsewhere (the classic input's list, a replayed input), also while the batch input is in force, changes
// none of it, nor the unit button.
TEST_F(BatchButtonsTest, TheDataFormatListChoosesTheBatchsOwnFormat) {
    FEnterdata3& w = f();
    const auto own = [] { return std::tuple{g.batchSourceName, g.batchSource, g.batchDigits, g.batchUnit}; };
    // The unit set to m first: each choice shows what it does to it.
    const auto choose = [&w](const std::string& name) {
        // The button toggles, so clicking it when it already shows "m" would turn it back to mm.
        if (w.BLunit.Caption() != "m") w.BLunit.Click();
        w.Datatype.Text(name);
        w.Datatype_Click();
    };
    choose("QN-KWE_Berlin");
    EXPECT_EQ(own(), std::tuple(std::string("QN-KWE_Berlin"), int16_t{8}, int16_t{7}, std::string("mm")));
    EXPECT_EQ(w.BLunit.Caption(), "mm");
    choose("MOKE_(ORN)"); // its run numbers keep their width
    EXPECT_EQ(own(), std::tuple(std::string("MOKE_(ORN)"), int16_t{2}, int16_t{7}, std::string("mm")));
    forms::clearMessages();
    choose(" ");
    // The id in the message is still 2, that of MOKE_(ORN): the refused name has not replaced it.
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"no source selected: id=2  LComboSource =  "});
    // The unit stays at the m that `choose` set, since only an accepted format puts it back to mm.
    EXPECT_EQ(own(), std::tuple(std::string("MOKE_(ORN)"), int16_t{2}, int16_t{7}, std::string("m")));
    EXPECT_EQ(w.Datatype.Text(), "MOKE_(ORN)");
    EXPECT_EQ(w.BLunit.Caption(), "m");

    batchInputTakesOver();
    g.LComboSource = "MOKQ_MO20_(ORN)";
    sourceIdOf();
    // The program's source follows the new name while the batch's own stays at 2.
    EXPECT_EQ(g.idsource, 1);
    EXPECT_EQ(own(), std::tuple(std::string("MOKE_(ORN)"), int16_t{2}, int16_t{7}, std::string("m")));
    EXPECT_EQ(w.Datatype.Text(), "MOKE_(ORN)");
    EXPECT_EQ(w.BLunit.Caption(), "m");
}

TEST_F(BatchButtonsTest, ShowAndRunOffersTheKindsRankOneHolds) {
    Frun& run = forms::form<Frun>();
    // Hidden beforehand, so that the one button found visible was shown by the click. Rank 1 gets
    // a raw run only, hence CrawFiles alone.
    for (forms::CommandButton* b : {&run.CrawFiles, &run.CtransFiles, &run.CcorrFiles1D, &run.CcorrFiles2D})
        b->Visible(false);
    g.C_runFile(1, 1) = "012345";
    g.lranklast = 7;
    g.batchSource = 8;
    // Differs from the batch's source 8, which the click has to put in force; the next two values
    // are likewise nonzero to show their reset.
    g.idsource = 3;
    g.iylim = 2;
    g.iCrawFiles = 1;
    f().CShowRun.Click();
    EXPECT_TRUE(run.Visible());
    EXPECT_TRUE(run.CrawFiles.Visible());
    EXPECT_FALSE(run.CtransFiles.Visible());
    EXPECT_FALSE(run.CcorrFiles1D.Visible());
    EXPECT_FALSE(run.CcorrFiles2D.Visible());
    EXPECT_EQ(run.TtoC.Text(), "7");
    EXPECT_EQ(g.idsource, 8);
    EXPECT_EQ(g.iylim, 0);
    EXPECT_EQ(g.iCrawFiles, 0);
}

} // namespace
