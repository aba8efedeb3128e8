// Next, previous and another file of the data folder, from the workspace window's buttons, on the sample
// folder (KQbackground, KQempty_cell, KQsphere, KQwater in that order).
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QImage>

#include "app/serial_run.h"
#include "app/utilities.h"
#include "fit_setup/fit_form.h"
#include "graphics/fmenumap.h"
#include "graphics/fmodeldat.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/display_chain.h"
#include "reduction/fmult.h"
#include "reduction/store_file.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/orn_fixtures.h"
#include "workspace/form3.h"

namespace {

// A cell selected by the filter: its place, its key within its file, intensity and variance.
struct Cell {
    int32_t x, y;
    double key, a, var;
    bool operator==(const Cell&) const = default;
};

void PrintTo(const Cell& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ") key " << c.key << " a " << c.a << " var " << c.var;
}

// The selected cells of data file `file`.
std::vector<Cell> cellsOf(int file) {
    std::vector<Cell> cells;
    const double offset = static_cast<double>(g.npixfile) * (file - 1);
    for (int32_t k = 1; k <= g.icomax; ++k) {
        const double key = g.absPix(k) - offset;
        if (key < 0 || (g.npixfile > 0 && key >= 0.5 * g.npixfile)) continue;
        cells.push_back({g.ixPix(k), g.iyPix(k), key, g.aPix(k), g.varPix(k)});
    }
    return cells;
}

// The raw laboratory file `from` written again as `to` with every count halved, or made 0 (the counts are
// 2-byte numbers, high byte first, after the 256 bytes of the header records).
void writeHalfCounts(const std::string& from, const std::string& to, bool zero = false) {
    std::string bytes = readTextFile(from);
    for (size_t i = 256; i + 1 < 256 + 2 * 128 * 128; i += 2) {
        const unsigned v =
            zero ? 0u
                 : (static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1])) / 2;
        bytes[i] = static_cast<char>(v >> 8);
        bytes[i + 1] = static_cast<char>(v & 255);
    }
    writeBinaryFile(to, bytes);
}

} // namespace

class NavigationTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        forms::clearOpenFileScript();
        w = &forms::form<Form3>();
    }
    // The sample `name` read and shown, the folder listed.
    void start(const std::string& name) {
        sample("sample/" + name);
        f->NData[0].Text(name);
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        filesinDir(g.nc(g.Nbc + 1));
        forms::clearMessages();
    }
    std::string current() const { return g.C_fn(g.Nbc + 1); }
    // The sample at half its counts read alone and filtered by the ring (its cells returned), then the
    // sample and that copy read as two data files and confirmed: the several-files question is asked.
    std::vector<Cell> halfAloneThenBoth() {
        writeHalfCounts(path("sample/KQsphere.dat"), path("sample/KQsphere_half.dat"));
        g.LCCalMeth = "cell_by_cell";
        start("KQsphere_half.dat");
        applyRing();
        std::vector<Cell> alone = cellsOf(1);
        EXPECT_EQ(alone.size(), 11224u);
        sample("sample/KQsphere.dat");
        secondSample("sample/KQsphere_half.dat");
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        return alone;
    }
    // The workspace's edits of a data file's values (file index from 0), each with Enter.
    void enterRatio(int index, const std::string& text) {
        w->TWC1_14[index].Text(text);
        int key = 13;
        w->TWC1_14_KeyPress(index, key);
    }
    void enterCentreX(int index, const std::string& text) {
        w->TWC1_12[index].Text(text);
        int key = 13;
        w->TWC1_12_KeyPress(index, key);
    }
    // The transmissions of the map settings' panel, as they stand, applied.
    static void applyTransmissions() {
        FMenuMap& m = forms::form<FMenuMap>();
        g.MenuMapMode = "Transmissions";
        m.fillPanel();
        m.CtransOK.Click();
    }
    void expectEveryCommandRefused(const std::string& expected, forms::Form& waiting,
                                   const std::vector<Cell>& cells);
    Form3* w = nullptr;
};

// Next past the last file goes to the first, previous before the first to the last; each file is read and
// filtered again as the first was.
TEST_F(NavigationTest, NextAndPreviousWrapAround) {
    g.LCCalMeth = "cell_by_cell";
    write("datv/VRQfilter.txt", "rectangle_H none 0 10 100 60 70\r\n");
    start("KQwater.dat");
    forms::form<FFilter>().FCOK_Click();
    ASSERT_EQ(g.icod, 3);
    ASSERT_EQ(g.nFilesInDir, 4);
    ASSERT_EQ(g.inFilesDir, 4);
    w->Cnext_Click();
    EXPECT_EQ(current(), path("sample/KQbackground.dat"));
    EXPECT_EQ(g.nc(g.Nbc + 1), current());
    EXPECT_EQ(f->NData[0].Text(), "KQbackground.dat");
    EXPECT_EQ(g.inFilesDir, 1);
    EXPECT_EQ(g.lsuccess, 0);
    EXPECT_EQ(g.lstat, 0);
    EXPECT_EQ(g.icod, 3);
    EXPECT_EQ(g.imask, 1);
    w->Cprevious_Click();
    EXPECT_EQ(current(), path("sample/KQwater.dat"));
    w->Cprevious_Click();
    EXPECT_EQ(current(), path("sample/KQsphere.dat"));
    EXPECT_EQ(g.inFilesDir, 3);
}

// The folder's messages: none or one file; an empty or unknown typed name; the dialog cancelled or a
// file of another folder chosen. The current file stays.
TEST_F(NavigationTest, MessagesKeepTheCurrentFile) {
    start("KQsphere.dat");
    const std::string here = current();
    struct Case {
        const char* what;
        int16_t nFiles, inextfile;
        std::string typed;
        const char* message;
    } cases[] = {
        {"no file", 0, 1, "", "No file found in data directory"},
        {"one file", 1, -1, "", "Only 1 file found in data directory"},
        {"empty typed name", 4, 2, "",
         "click the   other_file  button  \n\rthen type a  filename  (without path)"},
        {"unknown typed name", 4, 2, "KQnone.dat", "The typed filename does not exist in the directory"},
        {"typed path", 4, 2, "../sample/KQwater.dat", "The typed filename does not exist in the directory"},
    };
    const int16_t listed = g.nFilesInDir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.nFilesInDir = c.nFiles;
        g.inextfile = c.inextfile;
        w->TotherFile.Text(c.typed);
        forms::clearMessages();
        EXPECT_EQ(nextprev(), 0);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0], c.message);
        EXPECT_EQ(current(), here);
    }
    g.nFilesInDir = listed;

    // The typed name of a file of the folder is taken.
    g.inextfile = 2;
    w->TotherFile.Text("KQwater.dat");
    EXPECT_EQ(nextprev(), 0);
    EXPECT_EQ(current(), path("sample/KQwater.dat"));

    // The dialog: cancelled; a file of another folder, which the dialog let the user browse to; a file
    // of the folder that came after its listing; then a file of the listing.
    write("sample/KQlater.dat", "");
    forms::queueOpenFileCancel();
    forms::queueOpenFile({path("datv/log.txt")});
    forms::queueOpenFile({path("sample/KQlater.dat")});
    forms::queueOpenFile({path("sample/KQempty_cell.dat")});
    w->CotherFile_Click();
    EXPECT_EQ(g.istat, 1);
    EXPECT_EQ(current(), path("sample/KQwater.dat"));
    const struct {
        const char* what;
        std::string message;
    } refused[] = {
        {"another folder", "The file must be in the folder of the data:\n\r" + path("sample/")},
        {"not listed", "The typed filename does not exist in the directory"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        forms::clearMessages();
        w->CotherFile_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{r.message});
        EXPECT_EQ(current(), path("sample/KQwater.dat"));
    }
    w->CotherFile_Click();
    EXPECT_EQ(current(), path("sample/KQempty_cell.dat"));
    EXPECT_EQ(g.inFilesDir, 2);
    ASSERT_EQ(forms::openFileRequests().size(), 4u);
    EXPECT_EQ(forms::openFileRequests()[0].initDir, g.Dir_data);
}

// With several data files "next" corrects the files it reads in the several-files mode in force, as the
// files before them were, and asks nothing: each file's cells are those of that file treated alone, the
// table names the file shown, and the history holds the choice, so that its replay ends on the same cells.
TEST_F(NavigationTest, NextOverSeveralFilesCorrectsThemInTheModeInForce) {
    // The file "next" reaches, treated alone.
    const std::vector<Cell> alone = halfAloneThenBoth();
    filesinDir(g.nc(g.Nbc + 1));
    forms::form<FMult>().CMult_Click(2);
    applyRing();
    ASSERT_EQ(cellsOf(2), alone);
    forms::clearMessages();
    const std::string before = readTextFile(g.histoPath);

    w->Cnext_Click();
    EXPECT_EQ(current(), path("sample/KQsphere_half.dat"));
    EXPECT_FALSE(forms::form<FMult>().Visible()) << "the choice in force is not asked again";
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(g.imult, 2);
    ASSERT_EQ(g.ndlu, 2);
    EXPECT_EQ(cellsOf(1), alone);
    EXPECT_EQ(cellsOf(2), alone);
    EXPECT_EQ(w->Lwc1[0].Caption(), "Filename   KQsphere_half.dat");
    const std::string added = readTextFile(g.histoPath).substr(before.size());
    const size_t block = added.find("Samples number 2"),
                 choice = added.find("Multiple_data_files\r\n2 1 1 1\r\n"),
                 filter = added.find("Filter\r\nsector_Radius");
    ASSERT_NE(block, std::string::npos);
    ASSERT_NE(choice, std::string::npos);
    ASSERT_NE(filter, std::string::npos);
    EXPECT_LT(block, choice);
    EXPECT_LT(choice, filter);

    // The history replayed in a fresh program that holds the same files.
    const std::vector<double> shown(&g.aPix(1), &g.aPix(1) + g.icomax);
    const std::string history = readTextFile(g.histoPath);
    WindowsTest::SetUp();
    forms::form<Form1>();
    g.iHelpBeg = 0;
    writeHalfCounts(path("sample/KQsphere.dat"), path("sample/KQsphere_half.dat"));
    write("tmp/treatment.txt", history);
    forms::clearMessages();
    forms::queueOpenFile({path("tmp/treatment.txt")});
    forms::form<Form1>().ExecOldProcess_Click();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_FALSE(forms::form<FMult>().Visible());
    EXPECT_EQ(cellsOf(1), alone);
    EXPECT_EQ(std::vector<double>(&g.aPix(1), &g.aPix(1) + g.icomax), shown);
}

// The workspace's edits of the files' values validate the input again; with several data files they
// correct them in the mode in force and ask nothing: an edit that changes nothing leaves every cell as it
// was, and so does an edit that changes a value and the edit that gives it back (a centre moved left the
// cells under the beam catcher's other place removed; a forced ratio of the second file, which the
// embedding does not take, or the transmission of the first, which changes the second file's ratio to it),
// in the program and in the replay of its history.
TEST_F(NavigationTest, EditsOfSeveralFilesKeepTheModeInForce) {
    writeHalfCounts(path("sample/KQsphere.dat"), path("sample/KQsphere_half.dat"));
    g.LCCalMeth = "cell_by_cell";
    sample("sample/KQsphere.dat");
    secondSample("sample/KQsphere_half.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(4);
    applyRing();
    const std::vector<Cell> first = cellsOf(1), second = cellsOf(2);
    ASSERT_EQ(first.size(), 11224u);
    const std::string cellsBefore = read("tmp/F_MKQRGT.txt");
    const struct {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"forced ratio", [&] { enterRatio(1, plainText(g.angsolr(2))); }},
        {"transmission", [] { applyTransmissions(); }},
        {"centre", [&] { enterCentreX(1, g.C_Centre(g.Nbc + 2)); }},
        {"forced ratio changed and given back",
         [&] {
             const std::string ratio = plainText(g.angsolr(2));
             enterRatio(1, "2");
             EXPECT_EQ(g.angsolr(2), 2.0f);
             enterRatio(1, ratio);
         }},
        {"centre moved and given back",
         [&] {
             const std::string x = g.C_Centre(g.Nbc + 2);
             enterCentreX(1, "58.5");
             EXPECT_EQ(g.Centre(g.Nbc + 2), 58.5f);
             enterCentreX(1, x);
         }},
        {"transmission changed and given back",
         [&] {
             FMenuMap& m = forms::form<FMenuMap>();
             g.MenuMapMode = "Transmissions";
             m.fillPanel();
             const std::string t = m.TTsample.Text();
             const float ratio = g.ratioEmb(g.Nbc + 2);
             m.TTsample.Text("0.5");
             m.CtransOK.Click();
             EXPECT_NE(g.ratioEmb(g.Nbc + 2), ratio);
             m.fillPanel();
             m.TTsample.Text(t);
             m.CtransOK.Click();
             EXPECT_EQ(g.ratioEmb(g.Nbc + 2), ratio);
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        forms::clearMessages();
        e.edit();
        EXPECT_FALSE(forms::form<FMult>().Visible());
        EXPECT_TRUE(forms::shownMessages().empty());
        EXPECT_EQ(g.imult, 4);
        EXPECT_EQ(cellsOf(1), first);
        EXPECT_EQ(cellsOf(2), second);
        // The mode follows the input the edit validated again in the history, as the user's answer follows
        // an input: a replay corrects the files in it.
        const std::string history = readTextFile(g.histoPath);
        const size_t input = history.rfind("EnterData\r\n");
        ASSERT_NE(input, std::string::npos);
        EXPECT_NE(history.find("Multiple_data_files\r\n4 ", input), std::string::npos);
    }
    // Each edit recorded the mode after the input it validated again: the history replays to the same cells.
    const std::string history = readTextFile(g.histoPath);
    EXPECT_EQ(
        replayInFreshProgram(
            history, [&] { writeHalfCounts(path("sample/KQsphere.dat"), path("sample/KQsphere_half.dat")); }),
        std::vector<std::string>{});
    EXPECT_EQ(g.imult, 4);
    EXPECT_EQ(cellsOf(1), first);
    EXPECT_EQ(cellsOf(2), second);
}

// The workspace's commands that regroup, fit, draw, store or record from the data in force, the edits of a
// data file's values and the file steps, each from the workspace or its dialogs. Files read and not
// corrected yet refuse every one of them with `expected` alone and show `waiting` (the window the user
// answers in) again: nothing is read in their place, regrouped, cut, drawn, stored or recorded, and the
// workspace keeps the data corrected before (the cells `cells` of its first file).
void NavigationTest::expectEveryCommandRefused(const std::string& expected, forms::Form& waiting,
                                               const std::vector<Cell>& cells) {
    const std::string history = readTextFile(g.histoPath);
    const std::string file = current();
    const std::vector<float> maps(g.SampleInt.data(), g.SampleInt.data() + 2 * 128 * 128);
    const QImage map = w->pct.image().copy();
    write("datv/Hole.txt", "single_pixel 1 1 10 70 70 70 70 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\r\n");
    const auto typedHole = [](const char* shape, int points) {
        openHoleWindow();
        FHole& hole = forms::form<FHole>();
        hole.CRemPixC_Click();
        newHoleShape(shape);
        for (int p = 1; p <= points; ++p) {
            hole.xBox(p).Text(p == 1 ? "60" : "70");
            hole.yBox(p).Text(p == 1 ? "60" : "70");
        }
        hole.CRemPixOK_Click();
    };
    const auto enter = [](forms::TextBox& box, const std::string& text, auto&& handler) {
        box.Text(text);
        int key = 13;
        handler(key);
    };
    const struct {
        const char* what;
        std::function<void()> action;
    } actions[] = {
        {"filter", [] { applyRing(); }},
        {"next", [&] { w->Cnext_Click(); }},
        {"previous", [&] { w->Cprevious_Click(); }},
        {"centre", [&] { enterCentreX(0, "64"); }},
        {"forced ratio", [&] { enterRatio(0, "2"); }},
        {"transmissions", [] { applyTransmissions(); }},
        {"graph settings", [] { graphScales("Q", "I"); }},
        {"fit", [] { forms::form<FFit>().FitOK_Click(); }},
        {"test calculation", [] { forms::form<FFit>().CTestF_Click(); }},
        {"a single-cell hole typed", [&] { typedHole("single_pixel", 1); }},
        {"the hole of Go", [&] { w->Chole2_Click(); }},
        {"restore removed pixels", [] { forms::form<FHole>().CRestRemPix_Click(); }},
        {"map click", [&] { w->pct_MouseDown(1, 0, g.ixPanel1(1) + 60.0f, g.iyPanel1(1) + 60.0f); }},
        {"palette",
         [&] {
             forms::queueOpenFile({path("PALETTES/TK_13.pal")});
             w->CD_Palette_Click();
         }},
        {"intensity type",
         [&] {
             w->CIntType.Text("ln(I)");
             w->CIntType_Click();
         }},
        {"colour-scale maximum", [&] { enter(w->Tamax2, "500", [&](int& k) { w->Tamax2_KeyPress(k); }); }},
        {"map settings", [] { forms::form<FMenuMap>().CMapOK_Click(); }},
        {"model view", [] { forms::form<FModelDat>().Cmodelfull_Click(); }},
        {"store group",
         [&] { enter(w->TStorgSuffixa, "sg", [&](int& k) { w->TStorgSuffixa_KeyPress(k); }); }},
        {"store file",
         [] {
             fStoreFile& store = forms::form<fStoreFile>();
             store.StoreFileBerlin_Click();
             store.Tstorefile.Text("sto");
             store.Tstorefile_f();
         }},
        {"serial run", [&] { w->Cseq_Click(); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        forms::clearMessages();
        waiting.Hide();
        a.action();
        forms::clearOpenFileScript();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{expected});
        EXPECT_TRUE(waiting.Visible());
        EXPECT_EQ(current(), file);
        EXPECT_EQ(g.angsolr(1), 1.0f);
        EXPECT_EQ(cellsOf(1), cells) << "the cells regrouped before stay";
        EXPECT_TRUE(std::equal(maps.begin(), maps.end(), g.SampleInt.data())) << "the maps as read stay";
        EXPECT_TRUE(w->pct.image() == map) << "the map shown stays";
        EXPECT_FALSE(w->TimerSeq.Enabled());
        EXPECT_EQ(readTextFile(g.histoPath), history);
    }
    EXPECT_FALSE(fileExists(path("data/KQsphere.sto"))) << "no map stored";
}

// Several data files read and confirmed on a workspace left open from before: the several-files question
// opens. Unanswered, the files are as read: no command of the workspace regroups, draws or records
// anything from them, nor answers for the user; each says why and shows the question again. The answer
// then corrects the files and regroups them.
TEST_F(NavigationTest, NothingIsRegroupedWhileTheSeveralFilesQuestionWaits) {
    const std::vector<Cell> alone = halfAloneThenBoth();
    FMult& question = forms::form<FMult>();
    ASSERT_TRUE(question.Visible());
    const std::string history = readTextFile(g.histoPath);
    expectEveryCommandRefused(
        "You have entered several data files: choose first what to do with them, in the window that asks "
        "it.\n\rUntil then the files are not corrected and nothing is regrouped from them.",
        question, alone);

    // The answer corrects both files and regroups them with the filter in force.
    forms::clearMessages();
    question.CMult_Click(2);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(cellsOf(2), alone);
    EXPECT_TRUE(readTextFile(g.histoPath).substr(history.size()).starts_with("Multiple_data_files\r\n2 "));
    applyRing();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(cellsOf(2), alone);
}

// "Read the files" of one new data file, without OK, on a workspace left open from before: the reading
// replaced the maps with the file's counts as read, and the workspace still shows the file before. No
// command of the workspace regroups, draws or records those counts (the filter regrouped them without a
// word); each says that the files read wait for the data input's OK and shows the input. OK then corrects
// the file, and the filter regroups it as the file treated alone.
TEST_F(NavigationTest, FilesReadWaitForTheInputsOK) {
    g.LCCalMeth = "cell_by_cell";
    start("KQsphere.dat");
    applyRing();
    const std::vector<Cell> sphere = cellsOf(1);
    writeHalfCounts(path("sample/KQsphere.dat"), path("sample/KQsphere_half.dat"));
    start("KQsphere_half.dat");
    applyRing();
    const std::vector<Cell> half = cellsOf(1);
    ASSERT_NE(half, sphere);

    sample("sample/KQsphere.dat");
    f->NData[0].Text("KQsphere.dat");
    f->CReadFiles_Click();
    ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{});
    expectEveryCommandRefused("The files read are not corrected yet: click \"OK\" in the data input (or "
                              "\"Read files + OK\") to correct and show them.\n\rUntil then the workspace "
                              "shows the data corrected before, and nothing is regrouped, fitted, drawn or "
                              "recorded from the files read.",
                              *f, half);

    forms::clearMessages();
    f->EnterDataOK_Click();
    applyRing();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(cellsOf(1), sphere);
}

const char* const kUntilThen = "Until then the workspace shows the data corrected before, and nothing is "
                               "regrouped, fitted, drawn or recorded from the files read.";

// A data input whose distance is not set (its box emptied; a 0 typed is refused as no distance): its OK says
// that the wavelength, distance and cell size must be entered and corrects nothing. Every command of the
// workspace said to click "OK", which only said that again: each now says what is missing. OK with the values
// corrects the files, as read alone.
TEST_F(NavigationTest, FilesThatCannotBeCorrectedSayWhatIsMissing) {
    g.LCCalMeth = "cell_by_cell";
    writeHalfCounts(path("sample/KQsphere.dat"), path("sample/KQsphere_half.dat"));
    start("KQsphere_half.dat");
    applyRing();
    const std::vector<Cell> half = cellsOf(1);
    start("KQsphere.dat");
    applyRing();
    const std::vector<Cell> sphere = cellsOf(1);
    ASSERT_NE(half, sphere);

    sample("sample/KQsphere_half.dat");
    f->NData[0].Text("KQsphere_half.dat");
    f->CReadFiles_Click();
    const std::string wavelength = f->WData1[0].Text(), distance = f->DData1[0].Text();
    f->DData1[0].Text("");
    forms::clearMessages();
    f->EnterDataOK_Click();
    ASSERT_EQ(forms::shownMessages().size(), 2u);
    EXPECT_EQ(forms::shownMessages()[0],
              "You must enter the wavelength, sample-detector distance, detector cell size");
    expectEveryCommandRefused(
        std::string("The files read are not corrected: the data input's sample-detector "
                    "distance is 0.\n\rEnter it in the data input, then click \"OK\" to "
                    "correct and show the files.\n\r") +
            kUntilThen,
        *f, sphere);

    f->WData1[0].Text("");
    f->EnterDataOK_Click();
    forms::clearMessages();
    applyRing();
    EXPECT_EQ(
        forms::shownMessages(),
        std::vector<std::string>{std::string("The files read are not corrected: the data input's wavelength "
                                             "and sample-detector distance are 0.\n\rEnter them in the data "
                                             "input, then click \"OK\" to correct and show the files.\n\r") +
                                 kUntilThen});
    EXPECT_EQ(cellsOf(1), sphere);

    f->WData1[0].Text(wavelength);
    f->DData1[0].Text(distance);
    forms::clearMessages();
    f->EnterDataOK_Click();
    applyRing();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(cellsOf(1), half);
}

// A calibration (water) file without an average: OK says "The calculated average is 0" and corrects
// nothing; every command then names the calibration file and what to do, not "click OK".
TEST_F(NavigationTest, ACalibrationWithoutAverageIsNamedByEveryCommand) {
    g.LCCalMeth = "cell_by_cell";
    start("KQsphere.dat");
    applyRing();
    const std::vector<Cell> sphere = cellsOf(1);

    writeHalfCounts(path("sample/KQwater.dat"), path("tmp/KQwater_0.dat"), true);
    g.C_fn(2) = path("tmp/KQwater_0.dat");
    f->CReadFiles_Click();
    forms::clearMessages();
    f->EnterDataOK_Click();
    ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{"The calculated average is 0"});
    expectEveryCommandRefused("The files read are not corrected: the calibration file " +
                                  path("tmp/KQwater_0.dat") +
                                  " gives no average (the calculated average is 0).\n\rChoose another "
                                  "calibration file, or remove it, in the data input, then click \"OK\" to "
                                  "correct and show the files.\n\r" +
                                  kUntilThen,
                              *f, sphere);
}

// While files read wait for the data input's OK, a click on the colour bar reads the bar as it is drawn
// (the data corrected before): it was refused as a command on the files read, which it does not touch. A
// click on the map beside it stays refused.
TEST_F(NavigationTest, TheColourBarReadsWhileFilesWait) {
    g.LCCalMeth = "cell_by_cell";
    start("KQsphere.dat");
    forms::Label& label = w->LabelColScale;
    const float x = static_cast<float>(g.xbar + 5), y = static_cast<float>(g.ybar + 40);
    w->pct_MouseDown(1, 0, x, y);
    ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{});
    ASSERT_TRUE(label.Visible());
    const std::string value = label.Caption();
    label.Visible(false);
    const QImage map = w->pct.image().copy();
    const float shownMax = g.Imax;

    writeHalfCounts(path("sample/KQsphere.dat"), path("sample/KQsphere_half.dat"));
    sample("sample/KQsphere_half.dat");
    f->NData[0].Text("KQsphere_half.dat");
    f->CReadFiles_Click();
    ASSERT_NE(g.Imax, shownMax) << "the range of the files as read";
    forms::clearMessages();
    w->pct_MouseDown(1, 0, x, y);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_TRUE(label.Visible());
    EXPECT_EQ(label.Caption(), value);
    EXPECT_EQ(label.Top(), y);
    EXPECT_TRUE(w->pct.image() == map);

    forms::clearMessages();
    w->pct_MouseDown(1, 0, g.ixPanel1(1) + 60.0f, g.iyPanel1(1) + 60.0f);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_TRUE(forms::shownMessages()[0].starts_with("The files read are not corrected yet"));
}

// A cell size typed in the data row's box holds for the files "next", "previous" and "other_file" go to, and
// for the files read again for a transmission typed in the map settings, as it holds for each file of a
// serial run: the reading of each gave its format's cell size (5 mm), which the
// input's OK took, the file table showed, the Q of the ring's curve followed and the history recorded. The
// history replays with the typed cell size.
TEST_F(NavigationTest, TheFileSteppedToKeepsTheCellSizeInForce) {
    sample("sample/KQsphere.dat");
    f->NData[0].Text("KQsphere.dat");
    f->CReadFiles_Click();
    f->CData1[0].Text("4.8");
    int enter = 13;
    f->CData1_KeyPress(0, enter);
    f->EnterDataOK_Click();
    filesinDir(g.nc(g.Nbc + 1));
    forms::form<FFilter>().FCOK_Click();
    ASSERT_EQ(g.Ecell, 4.8f);
    const double ratio = g.ratioCellDist;
    // The cell size of the last data input recorded (the fifth field of its file's context line).
    const auto recordedCell = [this] {
        const std::string history = readTextFile(g.histoPath);
        const size_t file = history.rfind("Samples number");
        const size_t line = history.find("\r\n", history.find("\r\n", file) + 2) + 2;
        size_t at = line;
        for (int field = 1; field < 5; ++field) at = history.find(' ', at) + 1;
        return history.substr(at, history.find(' ', at) - at);
    };
    ASSERT_EQ(recordedCell(), "4.8");
    forms::queueOpenFile({path("sample/KQwater.dat")});
    struct Step {
        const char* name;
        std::function<void()> go;
        bool toAnotherFile;
    };
    const Step steps[] = {{"next", [this] { w->Cnext_Click(); }, true},
                          {"previous", [this] { w->Cprevious_Click(); }, true},
                          {"other_file", [this] { w->CotherFile_Click(); }, true},
                          {"a transmission of the map settings",
                           [] {
                               FMenuMap& m = forms::form<FMenuMap>();
                               g.MenuMapMode = "Transmissions";
                               m.fillPanel();
                               m.CtransOK.Click();
                           },
                           false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string before = current();
        step.go();
        ASSERT_EQ(current() != before, step.toAnotherFile);
        EXPECT_EQ(g.Ecell, 4.8f);
        EXPECT_EQ(f->CData1[0].Text(), "4.8");
        EXPECT_EQ(fileTableLine("Cell size "), "Cell size 4.80");
        EXPECT_EQ(g.ratioCellDist, ratio);
        EXPECT_EQ(recordedCell(), "4.8");
    }
    EXPECT_EQ(current(), path("sample/KQwater.dat"));

    // The history replays to the same treatment.
    EXPECT_EQ(replayInFreshProgram(readTextFile(g.histoPath)), std::vector<std::string>{});
    EXPECT_EQ(current(), path("sample/KQwater.dat"));
    EXPECT_EQ(g.Ecell, 4.8f);
    EXPECT_EQ(g.ratioCellDist, ratio);
}

// A source chosen in the input form's list and not read is the form's choice, as a file chosen is: "next"
// steps through the data folder with the source of the data in force, whose filter type stays, the form
// keeps the source chosen, and its own reading reads with it. "next" read the next file with the source
// chosen and refused it as not of that source.
TEST_F(NavigationTest, ASourceChosenAndNotReadLeavesTheDataInForceOnTheirSource) {
    g.LCCalMeth = "cell_by_cell";
    start("KQsphere.dat");
    applyRing();
    ASSERT_EQ(g.icod, 3);
    const size_t cells = cellsOf(1).size();
    const int16_t filterType = g.imask;
    f->Datatype.Text("simple_1D");
    f->Datatype_Click();
    EXPECT_EQ(g.imask, filterType);
    EXPECT_EQ(g.idsource, 1);
    EXPECT_EQ(g.LComboSource, "MOKQ_MO20_(ORN)");
    EXPECT_FALSE(f->EnterDataOK.Visible());

    w->Cnext_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(current(), path("sample/KQwater.dat"));
    EXPECT_EQ(g.lsuccess, 0);
    EXPECT_EQ(g.idsource, 1);
    EXPECT_EQ(g.icod, 3);
    EXPECT_EQ(cellsOf(1).size(), cells);
    EXPECT_EQ(f->Datatype.Text(), "simple_1D");

    // The form's reading takes the source chosen: the laboratory file is not a curve.
    f->CReadFiles_Click();
    EXPECT_EQ(g.LComboSource, "MOKQ_MO20_(ORN)");
    EXPECT_EQ(g.idsource, 1);
    EXPECT_EQ(f->Datatype.Text(), "simple_1D");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_NE(forms::shownMessages()[0].find("KQwater.dat is not a simple 1D file"), std::string::npos);
    forms::clearMessages();

    // The source in force chosen again is no choice left: OK confirms the input in force.
    f->Datatype.Text("MOKQ_MO20_(ORN)");
    f->Datatype_Click();
    EXPECT_TRUE(f->EnterDataOK.Visible());
    w->Cprevious_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(current(), path("sample/KQsphere.dat"));
}
