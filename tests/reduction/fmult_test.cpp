#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "reduction/fmult.h"
#include "reduction/read_files.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

// Two data files of the sample set read with their roles, as the input's reading leaves them.
class FMultTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        secondSample("sample/KQsphere.dat");
        CReadFiles_f();
        ASSERT_EQ(g.lsuccess, 0);
        g.Trans(1) = 0.94f;
        g.Trans(2) = 0.52f;
        g.Trans(3) = 1;
        g.iContextOK = 1;
        for (int i = 1; i <= 3; ++i) g.angsolr(i) = 1;
        history0 = readTextFile(g.histoPath);
        fast0 = readTextFile(g.fastPath);
        forms::clearMessages();
    }
    std::string added() const { return readTextFile(g.histoPath).substr(history0.size()); }
    std::string addedFast() const { return readTextFile(g.fastPath).substr(fast0.size()); }
    static FMult& dialog() { return forms::form<FMult>(); }
    std::string history0, fast0;
};

TEST_F(FMultTest, TheDialogOffersFiveChoices) {
    FMult& d = dialog();
    EXPECT_EQ(d.Caption(), "Form2");
    EXPECT_EQ(d.Width(), 7110);
    EXPECT_EQ(d.Height(), 6810);
    EXPECT_EQ(d.LMult.Caption(), "You have entered several data files \nWhat do you want to do :");
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.CMult[i].Top(), 1000 + 700 * i);
        EXPECT_EQ(d.CMult[i].Left(), 1000);
        EXPECT_EQ(d.CMult[i].Width(), 4000);
        EXPECT_EQ(d.CMult[i].Height(), 600);
        EXPECT_EQ(d.CMult[i].Visible(), i != 0);
    }
    EXPECT_EQ(d.CMult[1].Caption(), " Serial run");
    EXPECT_EQ(d.CMult[3].Caption(), "Add the files\n\rthen make calculations");
    EXPECT_EQ(d.CMult[5].Caption(), "Embed the files, forced ratios\n\rthen make calculations");
}

// A click hides the dialog, records the choice in both files, closes the history file and shows the
// files side by side.
TEST_F(FMultTest, ChoosingSideBySideRecordsAndDisplays) {
    FMult& d = dialog();
    d.Show();
    const std::vector<float> errors(&g.SampleErr(1), &g.SampleErr(1) + 2 * g.inxny);
    ASSERT_GT(errors.size(), 0u);
    d.CMult_Click(2);
    EXPECT_FALSE(d.Visible());
    EXPECT_EQ(g.imult, 2);
    EXPECT_EQ(g.imultq, 2);
    EXPECT_EQ(added(), "Multiple_data_files\r\n2 1 1 1\r\n");
    EXPECT_EQ(addedFast(), "Multiple_data_files\r\n2 1 1 1\r\n");
    EXPECT_FALSE(textio::isOpen(g.nfHisto)) << "the history file is closed after the record";
    EXPECT_EQ(g.iparm, 1);
    EXPECT_EQ(forms::form<FFit>().CMultipleFiles.Text(), "repeated_function");
    EXPECT_EQ(g.lstat, 0) << "the display chain ran to its end";
    EXPECT_TRUE(forms::form<Form3>().Visible());
    EXPECT_EQ(g.ndlu, 2);
    EXPECT_FALSE(forms::form<Form3>().Cseq.Visible());
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(FMultTest, EachChoiceSetsItsFitMode) {
    struct Case {
        int16_t imult;
        int16_t iparm;
        const char* list;
    } cases[] = {{2, 1, "repeated_function"},
                 {3, 1, "repeated_function"},
                 {4, -1, "single_function"},
                 {5, -1, "single_function"},
                 {1, -1, "single_function"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imult);
        g.iparm = 0;
        forms::form<FFit>().CMultipleFiles.Text("");
        EXPECT_EQ(applyMultChoice(c.imult), 0);
        EXPECT_EQ(g.imult, c.imult);
        EXPECT_EQ(g.iparm, c.iparm);
        EXPECT_EQ(forms::form<FFit>().CMultipleFiles.Text(), c.list);
    }
    // Outside 1 to 5 nothing is applied.
    g.iparm = 7;
    EXPECT_EQ(applyMultChoice(6), 0);
    EXPECT_EQ(g.iparm, 7);
}

TEST_F(FMultTest, SideBySideLeavesTheErrorsAlone) {
    g.calibrmark = "RRRRRRRRRR";
    std::vector<float> before(&g.SampleErr(1), &g.SampleErr(1) + g.inxny);
    applyMultChoice(2);
    EXPECT_EQ(std::vector<float>(&g.SampleErr(1), &g.SampleErr(1) + g.inxny), before);
    // Adding the files combines both files' errors into the first's.
    applyMultChoice(3);
    const float e = before[1000];
    EXPECT_FLOAT_EQ(g.SampleErr(1001),
                    std::sqrt(e * e + g.SampleErr(g.inxny + 1001) * g.SampleErr(g.inxny + 1001)));
}

TEST_F(FMultTest, SerialRunShowsItsButtonAndRecordsDrawMapOnce) {
    g.nseqrank = 0;
    g.istepSeq = 0;
    g.imult = 1;
    dialog().Cmult_f();
    EXPECT_EQ(added(), "Multiple_data_files\r\n1 1 1 1\r\n");
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.nseqrank, 1);
    Form3& w = forms::form<Form3>();
    EXPECT_TRUE(w.Cseq.Visible());
    EXPECT_EQ(w.Cseq.BackColor(), forms::RGB(0, 255, 255));
    EXPECT_EQ(g.nSeqSteps, 1);
    EXPECT_EQ(g.SeqSteps(1), "DrawMap");
    // A second pass through the step records nothing more.
    dialog().Cmult_f();
    EXPECT_EQ(g.nSeqSteps, 1);
    EXPECT_EQ(readTextFile(path("datv/store_seq.txt")).find("DrawMap"),
              readTextFile(path("datv/store_seq.txt")).rfind("DrawMap"));
}

TEST_F(FMultTest, ForcedRatiosAndChoiceZeroAreRecordedAsTheyStand) {
    g.angsolr(2) = 0.5f;
    g.angsolr(3) = 0.25f;
    g.imult = 5;
    dialog().Cmult_f();
    EXPECT_EQ(added(), "Multiple_data_files\r\n5 1 0.5 0.25\r\n");

    // Choice 0 applies nothing but is recorded, and the display still runs.
    history0 = readTextFile(g.histoPath);
    forms::unload<Form3>();
    forms::collectUnloaded();
    g.imult = 0;
    g.lstat = 99;
    dialog().Cmult_f();
    EXPECT_EQ(added(), "Multiple_data_files\r\n0 1 0.5 0.25\r\n");
    EXPECT_EQ(g.lstat, 0);
    EXPECT_TRUE(forms::form<Form3>().Visible());
}

// A choice taken while the curves of a filter are drawn (the validation asks again after new ratios)
// regroups them from the maps it corrected again: they are the curves the filter applied again gives, not
// those of the maps before.
TEST_F(FMultTest, AChoiceOverCurvesDrawnRegroupsThem) {
    const auto curves = [] {
        std::vector<float> points;
        for (long i = 1; i <= 11520; ++i) points.push_back(g.amt(i));
        return points;
    };
    dialog().CMult_Click(5);
    applyRing();
    const std::vector<float> before = curves();
    g.angsolr(2) = 0.5f;
    dialog().CMult_Click(5);
    const std::vector<float> after = curves();
    EXPECT_NE(after, before);
    forms::form<FFilter>().FCOK_f();
    EXPECT_EQ(curves(), after);
    EXPECT_TRUE(forms::shownMessages().empty());
}

// Embedded with forced ratios, every data file has its ratio, 1 until one is given, and the record holds
// each: the fourth of four files, past the three ratios of the ratios file, was multiplied by 0.
TEST_F(FMultTest, EveryEmbeddedFileHasItsForcedRatio) {
    for (int k = 1; k <= 4; ++k) g.C_fn(g.Nbc + k) = g.nc(g.Nbc + k) = path("sample/KQsphere.dat");
    g.ndlu = 4;
    g.NbSamples = 3;
    CReadFiles_f();
    ASSERT_EQ(g.lsuccess, 0);
    history0 = readTextFile(g.histoPath);
    g.angsolr(2) = 0.5f;
    dialog().CMult_Click(5);
    EXPECT_EQ(added(), "Multiple_data_files\r\n5 1 0.5 1 1\r\n");
    const long n = g.inxny;
    long compared = 0;
    for (long i = 1; i <= n; ++i) {
        if (g.SampleInt(i) == 0) continue;
        ++compared;
        ASSERT_EQ(g.SampleInt(3 * n + i), g.SampleInt(i)) << i;
        ASSERT_EQ(g.SampleInt(n + i), g.SampleInt(i) * 0.5f) << i;
    }
    EXPECT_GT(compared, n / 2);
}

// From the 17th data file on the files are a serial run: the read buttons keep that choice, so the
// workspace offers its "serial run" button.
TEST_F(FMultTest, SeventeenFilesReadMakeASerialRun) {
    for (int k = 1; k <= 17; ++k) g.nc(g.Nbc + k) = path("sample/KQsphere.dat");
    g.NbSamples = 16;
    g.ndlu = 1;
    g.imult = 1;
    forms::form<FEnterData>().CreadFilesOK_Click();
    EXPECT_EQ(g.imult, 1);
    EXPECT_EQ(g.nseqrank, 1);
    EXPECT_TRUE(forms::form<Form3>().Cseq.Visible());
}

// A history whose input of several data files is followed by a step without its several-files choice (a
// "Multiple_data_files" record) replays the files corrected side by side, the mode a replay takes for
// several files: no message about the map's size, which was never laid out, and the choice recorded in
// the history the replay writes, before the step.
class SeveralFilesInputTest : public ClassicSampleTest {};

// The reading buttons take the side-by-side choice themselves for several data files: the question is not
// left open (under the workspace they show).
TEST_F(SeveralFilesInputTest, TheReadingButtonsAskNothing) {
    g.LCCalMeth = "cell_by_cell";
    secondSample("sample/KQsphere.dat");
    const struct {
        const char* name;
        void (FEnterData::*click)();
    } buttons[] = {{"Read files + OK", &FEnterData::CreadFilesOK_Click},
                   {"Read files OK draw", &FEnterData::CreadFilesOKDraw_Click},
                   {"OK after reading", &FEnterData::EnterdataOKP_Click}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        forms::form<FMult>().Hide();
        std::invoke(b.click, *f); // not (f->*b.click)(): see scripts/test-sanitizers.sh
        EXPECT_FALSE(forms::form<FMult>().Visible());
        EXPECT_EQ(g.imult, 2);
        EXPECT_EQ(g.ndlu, 2);
        EXPECT_TRUE(forms::form<Form3>().Visible());
    }
}

// Two data files confirmed by "Read files + OK" (side by side, taken by the button) and by "Read the files",
// "OK" and a choice of the question: the history holds one choice after the input, and its replay in a fresh
// program ends on the mode and the corrected cells of the live run.
TEST_F(SeveralFilesInputTest, EachConfirmationReplaysAsItRan) {
    const struct {
        const char* name;
        int choice; // 0: "Read files + OK"; otherwise the choice answered after "Read the files" and "OK"
    } paths[] = {
        {"Read files + OK", 0}, {"Read the files, OK, side by side", 2}, {"Read the files, OK, embed", 4}};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        secondSample("sample/KQsphere.dat");
        if (p.choice == 0) {
            f->CreadFilesOK_Click();
        } else {
            f->CReadFiles_Click();
            f->EnterDataOK_Click();
            ASSERT_TRUE(forms::form<FMult>().Visible());
            forms::form<FMult>().CMult_Click(p.choice);
        }
        const int16_t mode = g.imult;
        ASSERT_EQ(mode, p.choice == 0 ? 2 : p.choice);
        ASSERT_EQ(g.ndlu, 2);
        const std::vector<float> cells(&g.SampleInt(1), &g.SampleInt(1) + 2 * g.inxny);
        const std::string history = readTextFile(g.histoPath);
        const size_t choice = history.find("Multiple_data_files\r\n" + std::to_string(mode) + " ");
        ASSERT_NE(choice, std::string::npos) << history;
        EXPECT_EQ(history.find("Multiple_data_files", choice + 1), std::string::npos) << "one choice";
        EXPECT_LT(history.rfind("Samples number 2"), choice);

        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        EXPECT_EQ(g.imult, mode);
        ASSERT_EQ(g.ndlu, 2);
        EXPECT_EQ(std::vector<float>(&g.SampleInt(1), &g.SampleInt(1) + 2 * g.inxny), cells);
    }
}

TEST_F(SeveralFilesInputTest, AReplayWithoutTheChoiceShowsTheFilesSideBySide) {
    g.LCCalMeth = "cell_by_cell";
    secondSample("sample/KQsphere.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    FMult& dialog = forms::form<FMult>();
    ASSERT_TRUE(dialog.Visible());
    dialog.CMult_Click(2);
    applyRing();
    ASSERT_EQ(g.istat, 0);
    const std::vector<double> cells(&g.aPix(1), &g.aPix(1) + g.icomax);
    ASSERT_EQ(cells.size(), 2 * 11224u);
    std::string history = readTextFile(g.histoPath);
    const std::string choice = "Multiple_data_files\r\n2 1 1 1\r\n";
    const size_t at = history.find(choice);
    ASSERT_NE(at, std::string::npos);
    history.erase(at, choice.size());
    ASSERT_EQ(history.find("Multiple_data_files"), std::string::npos);

    EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
    EXPECT_FALSE(forms::form<FMult>().Visible());
    EXPECT_EQ(g.imult, 2);
    EXPECT_EQ(std::vector<double>(&g.aPix(1), &g.aPix(1) + g.icomax), cells);
    const std::string replayed = readTextFile(g.histoPath);
    const size_t recorded = replayed.find(choice);
    ASSERT_NE(recorded, std::string::npos);
    EXPECT_LT(recorded, replayed.find("Filter\r\nsector_Radius"));
}

} // namespace
