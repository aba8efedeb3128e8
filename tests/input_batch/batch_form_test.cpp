/*
 * These tests load the batch window with the fixture's open() and check what the load leaves
 * behind: the controls and their captions, the program state in g, the messages shown and the
 * files in the program directory. Most set up their input first, as a file under datv/ or as
 * values in g, because the load reads it. Window and g outlive a single open(), so a test that
 * loads the window twice must unload and collect it in between. The later tests act on the window
 * through its handlers, or on g through the reader, and compare both sides again.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/input_in_force.h"
#include "batch_window.h"
#include "formats/read_entry.h"
#include "input_batch/batch_form.h"
#include "input_batch/fenterdata3.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"
#include "support/program_dir.h"

namespace {

using BatchFormTest = BatchWindowTest;

TEST_F(BatchFormTest, FullRunNewShowsTheEmptyBatchWindow) {
    FEnterdata3& f = open();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(batchInputInForce());

    // Frames side by side; the window holds the three.
    EXPECT_EQ(f.FDatFiles.Left(), 200);
    EXPECT_EQ(f.FDatFiles.Top(), 1600);
    EXPECT_EQ(f.FDatFiles.Width(), 11500);
    // Frames stand 100 apart: 200 + 11500 + 100 = 11800, then 11800 + 6200 + 100 = 18100. The last
    // one ends at 24100, which leaves 300 of the window's 24400 at the right.
    EXPECT_EQ(f.FTransFiles.Left(), 11800);
    EXPECT_EQ(f.FTransFiles.Width(), 6200);
    EXPECT_EQ(f.FcorrectedFiles.Left(), 18100);
    EXPECT_EQ(f.FcorrectedFiles.Width(), 6000);
    EXPECT_EQ(f.Width(), 24400);
    EXPECT_EQ(f.FDatFiles.Caption(), "Data files");
    EXPECT_EQ(f.FTransFiles.Caption(), "Transmission files");
    EXPECT_EQ(f.FcorrectedFiles.Caption(), "Corrected files");

    // What the user sees: the controls above the frames and the empty first frame.
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{
             &f.Csaveinput, &f.Cwhere, &f.LDatatype, &f.Datatype, &f.Lpath, &f.Tpath, &f.Ladvise,
             &f.CdialogboxData, &f.FDatFiles})
        EXPECT_TRUE(c->Visible()) << c->Name();
    // Row controls such as Crank[0] and Crank[20] exist as soon as the window is loaded, but stay
    // hidden, so existence and visibility have to be tested apart.
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{
             &f.FTransFiles, &f.FcorrectedFiles, &f.Cinput, &f.Tfirstfile, &f.Lor, &f.Tprefix, &f.Csubstract,
             &f.Drank, &f.CcalcCorr, &f.Twave, &f.Cmorebuttons, &f.CShowRun, &f.Crank[0], &f.Tfilename1[0],
             &f.Crank[20], &f.TfilenameC[20]})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(f.Ladvise.Caption(), "Check the data format");
    EXPECT_EQ(f.Ladvise.BackColor(), forms::RGB(255, 255, 0));
    EXPECT_EQ(f.Tpath.Text(), g.Dir_data);
    EXPECT_EQ(f.Datatype.Text(), g.LComboSource);
    // The batch's own format, unit and folder are those the window shows.
    EXPECT_EQ(g.batchSourceName, g.LComboSource);
    EXPECT_EQ(g.batchSource, g.idsource);
    EXPECT_EQ(g.batchUnit, f.BLunit.Caption());
    EXPECT_EQ(g.batchDir, g.Dir_data);
    EXPECT_EQ(f.CoutFormat.ListCount(), 4);
    EXPECT_EQ(f.CdialogboxData.BackColor(), forms::RGB(56, 255, 181));
    EXPECT_EQ(f.CemptyBeam.BackColor(), forms::RGB(116, 208, 241));

    // Rows 0..25 with their rank captions; row 20 stands under row 19, inside the frame.
    for (int k = 0; k < FEnterdata3::kRows; ++k) {
        // ASSERT rather than EXPECT, since the lines below index these arrays and make no sense
        // for a row that was not created.
        ASSERT_TRUE(f.Crank.exists(k) && f.TFilename5T.exists(k) && f.TfilenameC1.exists(k)) << k;
        // Array indexes start at 0 and ranks at 1: row 0 carries the caption "1", row 25 the
        // caption "26".
        EXPECT_EQ(f.Crank[k].Caption(), std::to_string(k + 1));
        EXPECT_EQ(f.CrankC[k].Caption(), std::to_string(k + 1));
        EXPECT_EQ(f.TthckSample[k].Text(), "1.");
    }
    EXPECT_EQ(f.Tfilename1[0].Left(), f.Ttitle[0].Left() + f.Ttitle[0].Width() + 10);
    EXPECT_EQ(f.Tfilename2[19].Left(), f.Tfilename1[19].Left() + f.Tfilename1[19].Width());
    EXPECT_EQ(f.Tfilename1[19].Top(), 4770 + 19 * 300);
    // Rows are 300 apart from 4770 on, so row 19 stands at 10470 and row 20 at 10770.
    EXPECT_EQ(f.Tfilename1[20].Top(), 4770 + 20 * 300);
    EXPECT_EQ(f.TfilenameC[20].Top(), 4770 + 20 * 300);
    EXPECT_LE(f.Tfilename1[20].Top() + f.Tfilename1[20].Height(), f.FDatFiles.Height());
    // Row 21 has no place of its own below row 20; it lies at the height of row 0, so only rows
    // 0..20 may be relied on as one column.
    EXPECT_EQ(f.Tfilename1[21].Top(), f.Tfilename1[0].Top());

    // State the rest of the batch input reads.
    EXPECT_EQ(g.sWhere, "raw_data");
    EXPECT_EQ(g.rankcur, 1);
    EXPECT_EQ(g.roleListBase, 10);
    EXPECT_EQ(g.roleListOffset, 0);
    EXPECT_EQ(f.HScroll1.Value(), 10);
    EXPECT_EQ(g.idwrite, g.idsource);
    EXPECT_EQ(g.Fw, 1.0f);
    EXPECT_EQ(g.Dir1DCorr, "data_corr_1D");
    EXPECT_EQ(g.Dir2DCorr, "data_corr_2D");
    EXPECT_TRUE(std::filesystem::is_directory(path("data_corr_1D")));
    EXPECT_TRUE(std::filesystem::is_directory(path("data_corr_2D")));
    EXPECT_EQ(g.suffix1D, ".003");
    // Assigning the text is enough to carry the suffix into g; no key press or click follows it
    // here.
    f.Tsuff1D.Text(".dat");
    EXPECT_EQ(g.suffix1D, ".dat");
    EXPECT_EQ(read("datv/DIR_Filename.txt"), g.CurrentDir + "\r\n" + g.Dir_data + "\r\n");
    for (int s = 1; s <= 20; ++s) EXPECT_EQ(g.Wav(s), g.EWav);
    EXPECT_EQ(g.geomPar(3), g.EWav);
    EXPECT_EQ(g.geomPar(28), g.Centre(g.Nbc + 1));
    EXPECT_EQ(g.qCentre(2), g.Centre(g.Nbc + 21));
}

// The names of the controls a window or frame shows, in their order, an element of an array with its index.
void addShownControls(const forms::Container& container, std::vector<std::string>& names) {
    for (const forms::Control* c : container.children()) {
        // A hidden container is left out together with all it holds, so a control inside a hidden
        // frame is not listed even if its own flag says visible.
        if (!c->Visible()) continue;
        names.push_back(c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : ""));
        // Going down right after the container's own name keeps the list depth first, so two
        // windows compare equal only if nesting order agrees as well.
        if (const auto* inner = dynamic_cast<const forms::Container*>(c)) addShownControls(*inner, names);
    }
}
std::vector<std::string> shownControls(const forms::Container& window) {
    std::vector<std::string> names;
    addShownControls(window, names);
    return names;
}

// A window loaded again shows what the first shows, empty tables, and the batch it starts holds nothing of
// the batch before: no rank, no role file, no transmission. The role lists kept the names of the first
// window, and a command file read again listed every role's file twice. The first/last-number input ("or",
// "input with  first file:" and its boxes) showed in a window loaded again, never in the first.
TEST_F(BatchFormTest, ASecondLoadShowsWhatTheFirstShowsAndEmptiesTheBatch) {
    FEnterdata3& first = open();
    EXPECT_FALSE(first.Cinput.Visible());
    // Copied as plain strings because the reference to the first window must not be used once that
    // window has been unloaded and collected.
    const std::vector<std::string> shown = shownControls(first);
    // Leftovers of a former batch, each different from what the second load has to leave: 0.5 must
    // become 1, the names must become empty.
    g.transRank(7) = 0.5f;
    g.C_runFile(7, 1) = "0012317";
    g.calibrateFiles(0) = "0012302";
    g.corrFileName(7) = "D0012317.002";
    forms::unload<FEnterdata3>();
    forms::collectUnloaded();
    FEnterdata3& again = open();
    EXPECT_EQ(g.transRank(7), 1.0f);
    EXPECT_EQ(g.C_runFile(7, 1), "");
    EXPECT_EQ(g.calibrateFiles(0), "");
    EXPECT_EQ(g.corrFileName(7), "");
    EXPECT_EQ(shownControls(again), shown);
    EXPECT_TRUE(again.Crank.exists(25));
}

// Each case prepares datv/transarea.txt, loads the window and compares TX1, TX2, TY1 and TY2, the
// messages and the file afterwards. An absent file differs from an empty one: both give the
// defaults 30 32 30 32 and are written anew, but only the absent one is reported.
TEST_F(BatchFormTest, TheSummedAreaFileFillsItsBoxes) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // nothing: no file
        std::array<const char*, 4> boxes;
        std::vector<std::string> messages;
        const char* fileAfter; // nullptr: as before
    };
    const std::string missing = "the following file was not found:\n\r" + path("datv/transarea.txt");
    // With two blanks, "40  60 50 70" is cut into "40", "", "60" and "50"; the empty field shows
    // as "0." and 70 falls off as the fifth. A zero that stands in the file stays "0", which tells
    // it from a field that was filled in.
    const Case cases[] = {
        {"four fields", "40 60 0 0\r\n", {"40", "60", "0", "0"}, {}, nullptr},
        {"two fields", "40 60\r\n", {"40", "60", "0.", "0."}, {}, nullptr},
        {"two blanks", "40  60 50 70\r\n", {"40", "0.", "60", "50"}, {}, nullptr},
        {"empty file", "", {"30", "32", "30", "32"}, {}, "30 32 30 32\r\n"},
        {"empty item",
         ",40 60\r\n",
         {"30", "32", "30", "32"},
         {"Warning: strange summation limits"},
         nullptr},
        {"missing", std::nullopt, {"30", "32", "30", "32"}, {missing}, "30 32 30 32\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forms::unloadAll();
        forms::collectUnloaded();
        forms::form<Form1>();
        std::filesystem::remove(path("datv/transarea.txt"));
        if (c.file) write("datv/transarea.txt", *c.file);
        // Cleared after Form1 has loaded, so that the comparison below sees only messages from
        // opening the batch window.
        forms::clearMessages();
        FEnterdata3& f = open();
        EXPECT_EQ(f.TX1.Text(), c.boxes[0]);
        EXPECT_EQ(f.TX2.Text(), c.boxes[1]);
        EXPECT_EQ(f.TY1.Text(), c.boxes[2]);
        EXPECT_EQ(f.TY2.Text(), c.boxes[3]);
        EXPECT_EQ(messages(), c.messages);
        if (c.fileAfter) {
            EXPECT_EQ(read("datv/transarea.txt"), c.fileAfter);
        } else {
            // The dereference relies on the table: a case without a file must give fileAfter, as
            // "missing" does, or there is no content to compare with.
            EXPECT_EQ(read("datv/transarea.txt"), *c.file);
        }
    }
}

TEST(TransAreaFields, CutAtSingleBlanks) {
    using F = std::array<std::string, 4>;
    EXPECT_EQ(transAreaFields("1 2 3 4 5"), (F{"1", "2", "3", "4"}));
    EXPECT_EQ(transAreaFields("1"), (F{"1", "", "", ""}));
    // A second blank in a row ends an empty field instead of being skipped, which moves "2" to the
    // third place.
    EXPECT_EQ(transAreaFields("1  2"), (F{"1", "", "2", ""}));
    EXPECT_EQ(transAreaFields("1 2 "), (F{"1", "2", "", ""}));
}

TEST_F(BatchFormTest, WaterFactorFollowsTheWavelength) {
    FEnterdata3& f = open();
    EXPECT_EQ(f.CwaterFactor.Caption(), "water factor off");
    g.WaterFactorOn = "on";
    g.WF_A = g.WF_B = g.WF_C = 1;
    g.EWav = 6;
    f.showWaterFactor();
    // With the three coefficients at 1 and a wavelength of 6, the exponent is -2.449 and the
    // factor 1 - 0.0863 = 0.9137.
    EXPECT_NEAR(g.WaterFactor, 1 - std::exp(-std::sqrt(6.0)), 1e-6);
    EXPECT_NEAR(g.WaterFactor, 0.9137, 5e-5);
    EXPECT_EQ(f.CwaterFactor.Caption(), "water factor in");
    const float kept = g.WaterFactor;
    // A wavelength of zero or below leaves the last factor in g untouched while the caption turns
    // to off, although WaterFactorOn is still "on". Only switching it off, as below, sets the
    // factor back to 1.
    for (float wav : {0.0f, -4.0f}) {
        g.EWav = wav;
        f.showWaterFactor();
        EXPECT_EQ(g.WaterFactor, kept);
        EXPECT_EQ(f.CwaterFactor.Caption(), "water factor off");
    }
    g.WaterFactorOn = "off";
    f.showWaterFactor();
    EXPECT_EQ(g.WaterFactor, 1.0f);
}

// A distance of 0 is no distance: the context file that holds one gives its defaults, the user told, and the
// cell ratio is the default distance's.
TEST_F(BatchFormTest, AZeroDistanceInTheContextGivesTheDefaults) {
    write("datv/MKQWavDist.txt", " 6 \r\n 0 \r\n");
    // Deliberately wrong start values: the load must replace them, the second by 2 pi / 6, about
    // 1.047.
    g.ratioCellDist = 1.0;
    g.pil = 3.0;
    open();
    EXPECT_EQ(g.EDist, 2000);
    EXPECT_NEAR(g.ratioCellDist, static_cast<double>(g.Ecell) / 2000, 1e-9);
    EXPECT_NEAR(g.pil, 2 * M_PI / 6, 1e-6);
    // The reader's message, then the batch form's word on it.
    ASSERT_EQ(forms::shownMessages().size(), 2u);
    EXPECT_NE(forms::shownMessages()[0].find("its value 2 \"0\" (the distance) must lie above 0"),
              std::string::npos)
        << forms::shownMessages()[0];
}

TEST_F(BatchFormTest, ACommaLocaleEndsTheProgramBeforeAnySettingIsRead) {
    // A load that finds this file missing writes it with defaults, so its absence at the end shows
    // that the load never got that far.
    std::filesystem::remove(path("datv/transarea.txt"));
    forms::setLocaleSample("2,5");
    forms::form<Form1>().FullSoft_Click();
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "The decimal separator is not a dot\n\rIt is ,\n\rPlease change it to a dot"});
    EXPECT_TRUE(forms::programEnding());
    // Asked with isLoaded because forms::form<FEnterdata3>() would itself load the window.
    EXPECT_FALSE(forms::isLoaded<FEnterdata3>());
    EXPECT_FALSE(std::filesystem::exists(path("datv/transarea.txt")));
}

TEST_F(BatchFormTest, EscapeInAnyBoxQuits) {
    FEnterdata3& f = open();
    // An ordinary key goes first, to show that it is the code 27, Escape, that ends the program
    // and not just any key press.
    f.Tfilename3[12].KeyPress('a');
    EXPECT_FALSE(forms::programEnding());
    f.Tfilename3[12].KeyPress(27);
    EXPECT_TRUE(forms::programEnding());
}

TEST_F(BatchFormTest, AReadShowsItsWavelengthAndDistanceInANewBatchRun) {
    FEnterdata3& f = open();
    const std::string file = path("tmp/D0012345.001");
    writeTextFile(file, berlinMapText({}));
    // The data format has to be chosen before FVread, which reads the file as the format set in g.
    g.idsource = 8;
    ASSERT_LE(FVread(file, 5), 1);
    // Without this, a wavelength that was never filled in could still match the box and g.EWav as
    // zero.
    ASSERT_NE(g.Wav(5), 0);
    EXPECT_EQ(f.Twave.Text(), plainText(g.Wav(5)));
    EXPECT_EQ(f.Tdist.Text(), plainText(g.Dist(5)));
    EXPECT_EQ(g.EWav, g.Wav(5));
}

} // namespace
