/*
 * Follows the run viewer from its load to the displayed data: the kind buttons, the mode buttons,
 * the range boxes and the run itself. Clicks set flags in the shared state g. Rselect then turns
 * the range of the two boxes into selected ranks, has their files read into the data slots from 5
 * on and hands over to the workspace window. A mode has to be chosen before the run, or only a
 * message appears. The tests look at what the chain leaves in g, in the workspace's file table and
 * in the message list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/numeric_text.h"
#include "app/quit.h"
#include "batch_runs.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/program_end.h"
#include "platform/numtext.h"
#include "support/berlin_fixtures.h"
#include "support/hostile_files.h"
#include "workspace/form3.h"

namespace {

// Green is the colour of the buttons after the load and of the chosen kind; grey marks the kinds
// not chosen.
constexpr int32_t kGreen = forms::RGB(56, 255, 181);
constexpr int32_t kGrey = forms::RGB(220, 220, 220);

using FrunTest = BatchRunsTest;

TEST_F(FrunTest, LoadShowsTheQuestionAndHidesTheButtons) {
    // Leftovers of an earlier use, set before the viewer is first fetched: the load must bring the
    // kind flag and iylim back to 0 and idsource to 1.
    g.idsource = 7;
    g.iCrawFiles = 1;
    g.iylim = 2;
    Frun& f = viewer();
    EXPECT_EQ(f.Caption(), "Frun");
    EXPECT_EQ(f.Width(), 6690);
    EXPECT_EQ(f.Height(), 5310);
    EXPECT_EQ(f.Lrun.Caption(), "Choose how you will display and run which files");
    EXPECT_TRUE(f.Lrun.Visible());
    EXPECT_EQ(f.Crun1.Caption(), "To display and run a single file\n\rclick on its name");
    EXPECT_EQ(f.Crun11.Caption(), "Display and run several files\n\rone after the other");
    EXPECT_EQ(f.Crun16.Caption(), "Display up to 16 files\n\ror run up to 3 files simultaneously");
    for (forms::CommandButton* b : {&f.CrawFiles, &f.CtransFiles, &f.CcorrFiles1D, &f.CcorrFiles2D, &f.Crun1,
                                    &f.Crun11, &f.Crun16, &f.Rselect, &f.Cselect}) {
        SCOPED_TRACE(b->Name());
        EXPECT_FALSE(b->Visible());
        EXPECT_EQ(b->BackColor(), kGreen);
        EXPECT_TRUE(b->FontBold());
        EXPECT_EQ(b->FontSize(), 9.75);
    }
    EXPECT_EQ(f.TfromC.Text(), "1");
    EXPECT_EQ(f.TtoC.Text(), "1");
    EXPECT_EQ(g.iCrawFiles, 0);
    EXPECT_EQ(g.iylim, 0);
    EXPECT_EQ(g.idsource, 1);
}

TEST_F(FrunTest, ACommandFileInputOffersTheCorrectedFilesAtLoad) {
    g.extInput = ".sca";
    g.nnormt = 1;
    // An exception to the hidden buttons of the plain load: with a .sca input this one is visible
    // before any click.
    EXPECT_TRUE(viewer().CcorrFiles2D.Visible());
    EXPECT_EQ(g.nnormt, 0);
}

// Each kind button chooses its kind alone, paints itself and greys the others, offers the modes and
// hides the selection controls.
TEST_F(FrunTest, AKindButtonChoosesItsKindAlone) {
    Frun& f = viewer();
    struct Case {
        forms::CommandButton* button;
        int16_t* flag;
        int16_t idsource, idimf;
    } cases[] = {{&f.CrawFiles, &g.iCrawFiles, 1, 2},
                 {&f.CtransFiles, &g.iCtransFiles, 1, 2},
                 {&f.CcorrFiles1D, &g.iCcorrFiles1D, 7, 1},
                 {&f.CcorrFiles2D, &g.iCcorrFiles2D, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->Name());
        // All four flags are raised and the source is set to a value no case expects. A sum of 1
        // then proves that the click cleared the other three, and a right source that it was
        // written.
        g.iCrawFiles = g.iCtransFiles = g.iCcorrFiles1D = g.iCcorrFiles2D = 1;
        g.idsource = 5;
        // Shown on purpose, since hiding a control that is already hidden would prove nothing.
        f.Rselect.Visible(true);
        c.button->Click();
        EXPECT_EQ(g.iCrawFiles + g.iCtransFiles + g.iCcorrFiles1D + g.iCcorrFiles2D, 1);
        EXPECT_EQ(*c.flag, 1);
        for (const Case& other : cases)
            EXPECT_EQ(other.button->BackColor(), other.button == c.button ? kGreen : kGrey);
        EXPECT_TRUE(f.Crun1.Visible() && f.Crun11.Visible() && f.Crun16.Visible());
        EXPECT_FALSE(f.Rselect.Visible());
        EXPECT_EQ(g.idsource, c.idsource);
        EXPECT_EQ(g.idimf, c.idimf);
    }
    // Raw and transmission files: no correction slot counts, every data slot starts at 1.
    g.icolFile = 4;
    f.CtransFiles.Click();
    EXPECT_EQ(g.icolFile, 1);
    EXPECT_EQ(g.nnormt, 0);
    // The four slots ahead of the data get a transmission of 0, and slots 5 to 20 get 1.
    for (int s = 1; s <= 20; ++s) EXPECT_EQ(g.Trans(s), s <= 4 ? 0.0f : 1.0f) << s;
}

// The Berlin sources read corrected curves with their own reader; every other source reads them as
// simple one-dimensional files.
TEST_F(FrunTest, OnlyTheBerlinCurveSourceKeepsItsReaderForCorrectedCurves) {
    // Of these four sources only id 12 keeps its own id. The others, id 8 with Berlin in its name
    // included, change to 7, and berlinCurveSource() must separate the two outcomes in the same
    // way.
    struct Case {
        const char* source;
        int16_t id, idsource;
    } cases[] = {{"QN-KWE_Berlin", 8, 7}, {"Berlin_1", 12, 12}, {"MOKQ_MO20_(ORN)", 1, 7}, {"TIFF", 5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        g.batchSourceName = c.source;
        g.idsource = g.batchSource = c.id;
        viewer().CcorrFiles1D_Click();
        EXPECT_EQ(g.idsource, c.idsource);
        EXPECT_EQ(berlinCurveSource(), c.id == 12);
    }
}

TEST_F(FrunTest, ModeButtonsClearTheSelectionAndPresetTheRange) {
    Frun& f = viewer();
    FEnterdata3& b = forms::form<FEnterdata3>();
    // The mode button takes the output folders from these boxes of the batch form. The first name
    // is accepted; the second climbs out of the program directory, so the value already in g has
    // to stay.
    b.Tdir1DCorr.Text("out1D");
    b.Tdir2DCorr.Text("../elsewhere");
    g.Dir2DCorr = "data_corr_2D";
    g.lranklast = 12;
    g.nselRank = 2;
    g.selRank(1) = 5;
    g.selRank(2) = 6;
    f.Crun16_Click();
    EXPECT_EQ(g.iCrun16, 1);
    EXPECT_EQ(g.iCrun1 + g.iCrun11, 0);
    EXPECT_EQ(g.imult, 2);
    EXPECT_EQ(g.nselRank, 0);
    EXPECT_EQ(g.selRank(1), 0);
    EXPECT_EQ(g.Dir1DCorr, "out1D");
    EXPECT_EQ(g.Dir2DCorr, "data_corr_2D") << "a folder name that leaves the program directory is not taken";
    EXPECT_TRUE(f.TfromC.Visible() && f.Rselect.Visible() && f.Cselect.Visible());
    EXPECT_EQ(f.TtoC.Text(), "12");

    // The preset end of the range depends on sWhere: it was lranklast itself, 12, in the click
    // above, and is one less, 11, for corr_data_2D.
    g.sWhere = "corr_data_2D";
    f.Crun11_Click();
    EXPECT_EQ(g.imult, 1);
    EXPECT_EQ(f.TtoC.Text(), "11");

    // The single-file mode leaves the selection controls as they are.
    f.Cselect_Click();
    // Clearing the selection has just hidden the range controls, so a hidden Rselect after this
    // click shows that the single-file mode did not bring them back.
    f.Crun1_Click();
    EXPECT_EQ(g.iCrun1, 1);
    EXPECT_EQ(g.imult, 1);
    EXPECT_EQ(g.NbSamples, 1);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_FALSE(f.Rselect.Visible());
}

// Clear selection takes every row's mark away, also when no correction has run.
TEST_F(FrunTest, ClearSelectionUnmarksEveryRow) {
    FEnterdata3& b = batchRows();
    const int32_t blue = forms::RGB(116, 208, 241);
    for (int k : {0, 3, 25}) {
        b.Crank[k].BackColor(blue);
        b.CrankT[k].BackColor(blue);
        b.CrankC[k].BackColor(blue);
    }
    // Neither count may bound the unmarking: nRankCorr is 0 and the selection has three entries,
    // yet row 25 is marked and must be cleared too.
    g.nRankCorr = 0;
    g.nselRank = 3;
    g.selRank(3) = 9;
    g.ndlu = g.NbSamples = 3;
    viewer().Crun11_Click();
    viewer().Cselect_Click();
    for (int k : {0, 3, 25}) {
        EXPECT_EQ(b.Crank[k].BackColor(), forms::kDefaultColor) << k;
        EXPECT_EQ(b.CrankT[k].BackColor(), forms::kDefaultColor) << k;
        EXPECT_EQ(b.CrankC[k].BackColor(), forms::kDefaultColor) << k;
    }
    EXPECT_EQ(g.nselRank, 0);
    EXPECT_EQ(g.selRank(3), 0);
    EXPECT_EQ(g.ndlu + g.NbSamples, 0);
    EXPECT_FALSE(viewer().TfromC.Visible());
}

TEST_F(FrunTest, RunningWithoutAModeOnlyBringsTheWorkspaceBack) {
    Frun& f = viewer();
    // The viewer is shown and slot 5 gets a marker name, so that the checks can tell a viewer that
    // was closed from one never opened, and a run that loaded nothing from one that did.
    f.Show();
    g.C_fn(5) = "kept";
    f.Rselect_Click();
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{"You must click first on one of the left buttons"});
    EXPECT_EQ(g.C_fn(5), "kept");
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(forms::form<Form3>().Visible());
}

// The chain reads, corrects and shows the raw files of the ranks the two boxes give.
TEST_F(FrunTest, RunSelectionReadsTheRangeOfTheBoxes) {
    Frun& f = viewer();
    f.CrawFiles_Click();
    f.Crun16_Click();
    // A start below the table is raised to its first rank: 0 to 3 selects ranks 1, 2 and 3, which
    // gives the ndlu of 3 below.
    f.TfromC.Text("0");
    f.TtoC.Text("3");
    g.distSD = 1234;
    f.Show();
    f.Rselect_Click();
    EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    EXPECT_EQ(g.ndlu, 3);
    EXPECT_EQ(g.NbSamples, 2) << "the program counts its data files from 0";
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.C_fn(4 + k), runPath(runName(k)));
        EXPECT_EQ(g.Monit(4 + k), 1000.0f * k);
        EXPECT_EQ(g.Dist(4 + k), 3000.0f) << "the batch distance, not the one the correction left";
        // The third centre value of slot 4 + k stands 40 places further on, so k = 1 reads index
        // 45.
        EXPECT_EQ(g.Centre(44 + k), 4.0f);
    }
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(g.C_fn(s), "");
    EXPECT_EQ(g.lstat, 0) << "the display chain ran to its end";
    // After the run only the count is back at 0. The ranks stay in the array, so entries above
    // nselRank are leftovers and say nothing about a current selection.
    EXPECT_EQ(g.nselRank, 0);
    EXPECT_EQ(g.selRank(3), 3);
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(forms::form<Form3>().Visible());
}

// Whatever the kind of file a name stands for, the workspace's file table describes the run: its name,
// wavelength, distance, monitor and the range of its map.
TEST_F(FrunTest, TheFileTableDescribesTheFileThatRan) {
    FEnterdata3& b = batchRows();
    struct Case {
        const char* kind;
        forms::TextBox* name; // the box double-clicked: rank 2
        std::string file;
        float monitor, count;
    } cases[] = {{"raw", &b.Tfilename1.Load(1), runPath(runName(2)), 2000, 2},
                 {"transmission", &b.TFilename2T.Load(1), runPath(transName(2, 2)), 200002, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        forms::clearMessages();
        c.name->DblClick();
        EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
        // Stops the test here if slot 5 holds another file, because the table checks would then
        // describe the wrong run.
        ASSERT_EQ(g.C_fn(5), c.file);
        Form3& w = forms::form<Form3>();
        std::vector<std::string> table;
        // Only visible labels are collected, so an old caption in a hidden one cannot satisfy a
        // check.
        for (int i = 0; i <= 24; ++i)
            if (w.Lwc1[i].Visible()) table.push_back(w.Lwc1[i].Caption());
        // Looks a line up by its beginning, since its position in the table is not fixed here. If
        // it is absent, the returned text names the wanted line and so shows up in the failure
        // output.
        auto line = [&](const std::string& start) {
            for (const std::string& l : table)
                if (l.starts_with(start)) return l;
            return "(no line " + start + ")";
        };
        // Only the part after the last slash is looked for, so the check holds whether or not the
        // table shows the folder.
        EXPECT_NE(line("Filename").find(c.file.substr(c.file.rfind('/') + 1)), std::string::npos)
            << line("Filename");
        EXPECT_EQ(line("Wavelength"), "Wavelength 6");
        EXPECT_EQ(line("Distance"), "Distance   3000");
        EXPECT_NE(line("Monitor").find(plainText(c.monitor)), std::string::npos) << line("Monitor");
        EXPECT_FLOAT_EQ(g.Imax, c.count);
        EXPECT_EQ(line("Maximum"), "Maximum    " + FD2(c.count, 10, 0));
    }
}

// A run file that cannot be read stops the run at the reader's one message, which says what stands under
// the name: nothing is displayed and the filter is not applied to nothing.
TEST_F(FrunTest, AnUnreadableRunFileStopsTheRunAtItsMessage) {
    const std::string path = runPath(runName(2));
    struct Case {
        const char* name;
        std::string message;
    } cases[] = {{"pipe", "the following file is not an ordinary file (a pipe, a device or a folder stands "
                          "under its name):\n\r" +
                              path},
                 {"missing", "the following file was not found:\n\r" + path}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the name in both rounds: first the run file, so that the pipe can take its place,
        // then the pipe, so that nothing is left for the missing case. Swapping the cases would
        // work too, as removing an absent file is no error.
        std::filesystem::remove(path);
        if (std::string(c.name) == "pipe") makeHostile(path, Hostile::Pipe);
        forms::clearMessages();
        // Hidden by hand, because a workspace window left open from before would look like a
        // displayed run.
        forms::form<Form3>().Hide();
        batchRows().Tfilename1.Load(1).DblClick();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(forms::form<Form3>().Visible());
        EXPECT_FALSE(forms::form<FEnterData>().Visible());
    }
}

// Corrected files at several distances: each file keeps the distance its header gives.
TEST_F(FrunTest, EachCorrectedFileKeepsItsOwnDistance) {
    g.batchSourceName = "QN-KWE_Berlin";
    g.idsource = g.batchSource = 8;
    g.Dir2DCorr = "data_corr_2D";
    g.distSD = 1234;
    std::filesystem::create_directories(path("data_corr_2D"));
    for (int r = 1; r <= 2; ++r) {
        BerlinMapLayout layout;
        // The header distance is 2 * r + 1, so 3 for rank 1 and 5 for rank 2. The slots must hold
        // 3000 and 5000, and neither the 1234 in distSD nor one common value.
        for (auto& [key, value] : layout.header)
            if (key == "SD") value = std::to_string(2 * r + 1);
        // One value for each of the 64 * 64 = 4096 cells, which is the size of one sample in the
        // stack.
        layout.values.assign(64 * 64, 10.0 * r);
        g.corrFileName(r) = "D000" + std::to_string(r) + ".002";
        write("data_corr_2D/" + g.corrFileName(r), berlinMapText(layout));
    }
    Frun& f = viewer();
    f.CcorrFiles2D_Click();
    f.Crun16_Click();
    f.TfromC.Text("1");
    f.TtoC.Text("2");
    f.Rselect_f();
    EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    EXPECT_EQ(g.Dist(5), 3000.0f);
    EXPECT_EQ(g.Dist(6), 5000.0f);
    EXPECT_EQ(g.nc(6), path("data_corr_2D/D0002.002"));
    EXPECT_EQ(g.FilesInDir(g.inFilesDir), path("data_corr_2D/D0001.002"))
        << "a 2-D corrected run lists the output folder for stepping";
}

// The boxes take whole numbers only; the range is clamped to the ranks of the table.
TEST_F(FrunTest, TheRangeBoxesAreCheckedAndClamped) {
    // An empty ranks list marks a range that has to be refused. The last case is the accepted one:
    // its end of 5000 is cut to 1000, which leaves the two ranks 999 and 1000.
    struct Case {
        const char *from, *to;
        std::vector<int32_t> ranks;
        const char* message; // the start of the one message, "" for none
    } cases[] = {
        {"2", "1", {}, "No rank is selected from 2 to 1"},
        {"a", "3", {}, "There is an invalid character:  a"},
        {"1", "2.5", {}, "The value 2.5 is not a whole number"},
        {"", "3", {}, "This is not a number:  "},
        {"999", "5000", {999, 1000}, ""},
    };
    // The two last ranks borrow existing run files: 1002 - 999 = 3 and 1002 - 1000 = 2. Slot 6,
    // filled from the second rank, must therefore name run 2.
    for (int r : {999, 1000}) g.C_runFile(r, 1) = runName(1002 - r);
    Frun& f = viewer();
    f.CrawFiles_Click();
    f.Crun16_Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        forms::clearMessages();
        // Names, count and ranks are wiped in each round, so a result can only come from the range
        // under test.
        g.C_fn(5) = g.C_fn(6) = "";
        g.nselRank = 0;
        g.selRank.fill(0);
        // Shown before the run, since a viewer that was never open could not be seen to stay open
        // after a refusal.
        f.Show();
        f.TfromC.Text(c.from);
        f.TtoC.Text(c.to);
        f.Rselect_f();
        const auto& shown = forms::shownMessages();
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            // Only the beginning is compared, as the message may go on after the quoted value.
            EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
            EXPECT_TRUE(f.Visible()) << "the viewer stays for the boxes to be mended";
        }
        for (size_t k = 0; k < c.ranks.size(); ++k) EXPECT_EQ(g.selRank(int(k) + 1), c.ranks[k]);
        // For a refused range slot 6 has to stay empty, which shows that nothing was loaded.
        EXPECT_EQ(g.C_fn(6), c.ranks.empty() ? "" : runPath(runName(2)));
    }
}

TEST_F(FrunTest, EscapeEndsTheProgram) {
    // The ordinary key goes first: once Escape, key code 27, has set the program ending, a check
    // that another key leaves it alone would tell nothing.
    int key = 'a';
    viewer().Form_KeyPress(key);
    EXPECT_FALSE(forms::programEnding());
    key = 27;
    viewer().Form_KeyPress(key);
    EXPECT_TRUE(forms::programEnding());
}

} // namespace
