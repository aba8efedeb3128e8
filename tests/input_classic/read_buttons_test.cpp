// The reading buttons of the classic input as the user presses them on the sample set: a refused input
// stops the chain where it is refused, and what the user does next works as on a fresh start.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fits_fixtures.h"
#include "workspace/form3.h"

namespace {

const std::string kFitsError = "Attention, erreur lors de la lecture de l'image fit";

const std::string kEmptyBackgroundBox =
    "At least one of the text box is empty,\n\rYou must fill all boxes before clicking OK";

class ReadButtonsTest : public ClassicInputTest {
protected:
    // A file choice makes the program directory the current one; the next test gets its own.
    void SetUp() override {
        if (cwd.empty()) cwd = std::filesystem::current_path();
        ClassicInputTest::SetUp();
        g.iHelpBeg = 0;
        // The ring of the walk-through, as the filter window keeps it from one run to the next.
        std::string ring = "sector_Radius none 0 0 360 5 60 ";
        for (int i = 4; i < 24; ++i) ring += "0 ";
        write("datv/VRQfilter.txt", ring + "\r\n");
        historyBefore = readTextFile(g.histoPath);
    }

    void chooseSource(const std::string& name) {
        f->Datatype.Text(name);
        f->Datatype_Click();
    }
    // A role button, and the file its dialog gives ("" for a Cancel).
    void choose(void (FEnterData::*button)(), const std::string& file) {
        if (file.empty())
            forms::queueOpenFileCancel();
        else
            forms::queueOpenFile({file});
        std::invoke(button, *f); // not (f->*button)(): see scripts/test-sanitizers.sh
    }
    // The sample set chosen as the README's walk-through chooses it, in the laboratory format.
    void chooseSampleSet() {
        chooseSource("MOKQ_MO20_(ORN)");
        choose(&FEnterData::CInSample_Click, path("sample/KQsphere.dat"));
        choose(&FEnterData::CInSubstract_Click, path("sample/KQempty_cell.dat"));
        choose(&FEnterData::CInCalibrate_Click, path("sample/KQwater.dat"));
        choose(&FEnterData::CInBackground_Click, path("sample/KQbackground.dat"));
    }
    // Then "Read the files", "OK", "mask/filter" and the filter window's OK on the ring it shows.
    void readAndFilter() {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::form<Form3>().Bfilter_Click();
        forms::form<FFilter>().FCOK_Click();
    }

    bool workspaceShown() const { return forms::isLoaded<Form3>() && forms::form<Form3>().Visible(); }

    // A rectangular hole of columns 70 to 80 and rows 60 to 70 typed in the hole window.
    static void typedHole() {
        FHole& hole = forms::form<FHole>();
        hole.CRemPixC.Click();
        hole.ComboRemPix.Text("rectangle");
        hole.ComboRemPix.Click();
        const char* const corners[][2] = {{"70", "60"}, {"80", "70"}};
        for (int p = 0; p < 2; ++p) {
            hole.xBox(p + 1).Text(corners[p][0]);
            hole.yBox(p + 1).Text(corners[p][1]);
            hole.CRemPixOK.Click();
        }
    }

    // What the workspace window shows: the map with the filter's outline, the graph with the curve, the
    // number of selected cells and the Fit button.
    struct Seen {
        QImage map, graph;
        int32_t selected = 0;
        bool fit = false;
    };
    static Seen seen() {
        Form3& w = forms::form<Form3>();
        return {w.pct.image().copy(), w.PGraph.image().copy(), g.icomax, w.Cfit.Visible()};
    }
    static void expectSame(const Seen& s, const Seen& fresh) {
        EXPECT_TRUE(s.map == fresh.map) << "the map and the filter's outline";
        EXPECT_TRUE(s.graph == fresh.graph) << "the graph and its curve";
        EXPECT_EQ(s.selected, fresh.selected);
        EXPECT_EQ(s.fit, fresh.fit);
    }

    void TearDown() override {
        std::filesystem::current_path(cwd);
        ClassicInputTest::TearDown();
    }

    std::string historyBefore;
    std::filesystem::path cwd;
};

// A picture given as Berlin data: the reader's question, and nothing after it (no validation, no filter,
// no workspace). The right format and the sample set then give the map, the curve and the Fit button of a
// fresh start.
TEST_F(ReadButtonsTest, ARefusedFileStopsTheChainAndTheNextReadIsAFreshStart) {
    chooseSampleSet();
    readAndFilter();
    const Seen fresh = seen();
    ASSERT_GT(fresh.selected, 0);
    ASSERT_TRUE(fresh.fit);

    SetUp();
    write("tmp/shot.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    chooseSource("QN-KWE_Berlin");
    choose(&FEnterData::CInSample_Click, path("tmp/shot.png"));
    forms::clearMessages();
    f->CreadFilesOKDraw_f();
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{"Are you sure this is a file with BERLIN format ?\n\rPlease check the "
                                       "data format box (top left)"});
    EXPECT_FALSE(workspaceShown()) << "no workspace for a refused file";
    EXPECT_FALSE(forms::isLoaded<FFilter>()) << "no filter applied to it";
    EXPECT_EQ(readTextFile(g.histoPath), historyBefore) << "nothing recorded for it";
    if (workspaceShown()) forms::unload<Form3>(); // the user closes it

    // The right format, the picture's row deleted, the sample set.
    f->CDeleteFile_Click();
    f->NData_Click(0);
    chooseSampleSet();
    readAndFilter();
    expectSame(seen(), fresh);
}

// In a fresh program folder no filter has been chosen yet: "Read files OK draw" applies the definition of a
// first start, a rectangle of no cell; the graph settings' OK draws its graph again, and a hole made then
// applies it again. Its graph has no point, and nothing blames the intensities (the message said that the
// intensity was negative for all pixels). The ring chosen after them gives its curve.
TEST_F(ReadButtonsTest, ReadFilesOkDrawWithNoFilterChosenYetSaysNothingUntrue) {
    std::filesystem::remove(path("datv/VRQfilter.txt"));
    chooseSampleSet();
    f->CreadFilesOKDraw_Click();
    ASSERT_TRUE(workspaceShown());
    EXPECT_EQ(g.icomax, 0);
    EXPECT_EQ(g.ptCount, 0);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});

    forms::form<FMenuScal>().CScalOK_Click();
    EXPECT_EQ(g.ptCount, 0);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});

    typedHole();
    EXPECT_GT(g.nremoved, 0);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});

    forms::form<Form3>().Bfilter_Click();
    FFilter& filter = forms::form<FFilter>();
    filter.CFilter.Text("sector_Radius");
    filter.CFilter_Click();
    const char* const ring[] = {"0", "360", "5", "60"};
    for (int i = 0; i < 4; ++i) filter.Tfilter[i].Text(ring[i]);
    filter.FCOK_Click();
    EXPECT_GT(g.icomax, 0);
    EXPECT_GT(g.ptCount, 0);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
}

// A Cancel in a file dialog leaves the rows as they were before it: no role is chosen by a dialog that
// chose nothing, also after the window is closed and opened again.
TEST_F(ReadButtonsTest, ACancelledDialogLeavesTheRowsAsTheyWere) {
    struct Role {
        const char* name;
        void (FEnterData::*button)();
        int16_t* flag;
        forms::TextBox* nameBox;
        int slot;
    };
    auto roles = [&] {
        return std::vector<Role>{
            {"sample", &FEnterData::CInSample_Click, &g.iDataFile, &f->NData[0], g.Nbc + 1},
            {"reference", &FEnterData::CInSubstract_Click, &g.iRefFile, &f->NReference, 1},
            {"calibration", &FEnterData::CInCalibrate_Click, &g.iCalFile, &f->NCalibration, 2},
            {"background", &FEnterData::CInBackground_Click, &g.iBckFile, &f->NBackground, 3},
        };
    };
    // Nothing chosen yet: a Cancel shows no row.
    for (const Role& r : roles()) {
        SCOPED_TRACE(std::string(r.name) + ", nothing chosen");
        choose(r.button, "");
        EXPECT_EQ(g.lstat, 1);
        EXPECT_EQ(*r.flag, 0);
        EXPECT_FALSE(r.nameBox->Visible());
    }
    forms::unload<FEnterData>();
    f = &forms::form<FEnterData>();
    for (const Role& r : roles()) EXPECT_FALSE(r.nameBox->Visible()) << r.name << ", window opened again";

    // A file chosen: a Cancel keeps it and its row.
    chooseSampleSet();
    for (const Role& r : roles()) {
        SCOPED_TRACE(std::string(r.name) + ", a file chosen");
        const std::string file = (InputAsShown(), g.C_fn(r.slot));
        choose(r.button, "");
        const InputAsShown shown;
        EXPECT_EQ(*r.flag, 1);
        EXPECT_EQ(g.C_fn(r.slot), file);
        EXPECT_TRUE(r.nameBox->Visible());
    }
    EXPECT_EQ((InputAsShown(), g.ndlu), 1);
}

// "Read files OK draw" on an input the validation refuses: its message alone, and the chain stops there
// (no map, no filter, no workspace, nothing recorded).
TEST_F(ReadButtonsTest, ARefusedValidationStopsTheChain) {
    struct Case {
        const char* name;
        std::function<void(FEnterData&)> spoil;
        std::string message;
    } cases[] = {
        // A background row without its file, as a replayed input can leave it.
        {"empty background row",
         [](FEnterData& input) {
             g.C_fn(3).clear();
             input.NBackground.Text("");
         },
         kEmptyBackgroundBox},
        // The beam-catcher radius typed for every file, then as 0 in the data file's row before a data file
        // was chosen (with one, Enter refuses it as the validation does): the user's for its read.
        {"radius 0",
         [](FEnterData& input) {
             int enter = 13;
             input.CentrSCalibration.Text("4");
             input.CentrSCalibration_KeyPress(enter);
             const int32_t files = std::exchange(g.ndlu, 0);
             input.CentrSData[0].Text("0");
             input.CentrSData_KeyPress(0, enter);
             g.ndlu = files;
         },
         "The beam-catcher radius cannot be 0"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) SetUp();
        first = false;
        chooseSampleSet();
        {
            const InputAsShown shown;
            c.spoil(*f);
        }
        forms::clearMessages();
        f->CreadFilesOKDraw_f();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(workspaceShown());
        EXPECT_FALSE(forms::isLoaded<FFilter>());
        EXPECT_EQ(readTextFile(g.histoPath), historyBefore);
    }
}

// The data source chosen again once the filter window is open (the same source, or another one and back):
// mask/filter then OK applies the ring the window shows, as the first time.
TEST_F(ReadButtonsTest, ASourceChosenAgainKeepsTheFilterTheWindowShows) {
    chooseSampleSet();
    readAndFilter();
    const Seen first = seen();
    ASSERT_GT(first.selected, 0);

    chooseSource("QN-KWE_Berlin");
    chooseSource("MOKQ_MO20_(ORN)");
    readAndFilter();
    expectSame(seen(), first);
}

// Files of another data source than the treatment in force, whose reading the reader refuses (a curve file
// that is missing, a picture given as Berlin data), with each reading button: nothing changes, neither the
// graph limits of the ring in force (they were left 0, as a new part's reading starts them, and the graph
// settings showed 0 0 0 0), nor what the files read before left in the slots, nor the rows the form shows.
TEST_F(ReadButtonsTest, ARefusedReadingOfAnotherSourceChangesNothing) {
    struct Case {
        const char *name, *source, *file;
        void (FEnterData::*button)();
    };
    const Case cases[] = {
        {"a missing curve, Read the files", "simple_1D", "tmp/missing.txt", &FEnterData::CReadFiles_Click},
        {"a picture as Berlin data, Read files + OK", "QN-KWE_Berlin", "PALETTES/grey.pal",
         &FEnterData::CreadFilesOK_Click},
        {"a missing curve, Read files OK draw", "simple_1D", "tmp/missing.txt",
         &FEnterData::CreadFilesOKDraw_Click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        chooseSampleSet();
        readAndFilter();
        ASSERT_NE(g.ymax, 0);
        const std::vector<double> limits{g.xmin, g.xmax, g.ymin, g.ymax};
        FormatsState read = g;
        chooseSource(c.source);
        choose(&FEnterData::CInSample_Click, path(c.file));
        std::vector<std::string> rows;
        for (const forms::TextBox* box : fileRowBoxes(*f)) rows.push_back(box->Text());
        forms::clearMessages();

        std::invoke(c.button, *f);
        EXPECT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ((std::vector<double>{g.xmin, g.xmax, g.ymin, g.ymax}), limits);
        read.FormatMsgShown = g.FormatMsgShown; // a doubt about a file's format, said once a run
        EXPECT_TRUE(static_cast<const FormatsState&>(g) == read);
        std::vector<std::string> shown;
        for (const forms::TextBox* box : fileRowBoxes(*f)) shown.push_back(box->Text());
        EXPECT_EQ(shown, rows);
    }
}

// A FITS data file that the reader refuses, read where a good one was read before (its workspace open, the
// OK buttons shown): whichever reading button, the reader's message alone, naming the file and the cause;
// OK cannot validate the half-read input, and the filter of the workspace says nothing of it. Before, a file
// without a defined pixel was read as a map of no data (the calibration's average was 0, the filter
// selected no cell), and after a refused file OK went on to "Some informations are missing" and the pixel
// size messages.
class FitsReadButtonsTest : public ReadButtonsTest {
protected:
    void SetUp() override {
        ReadButtonsTest::SetUp();
        data = path("tmp/camera.fits");
        writeFits(data, FitsFixture{},
                  [](long c, long r) { return inCorner(c, r, 100, 90) ? 3.0 : 100.0 + c; });
        chooseSource("FIT");
        choose(&FEnterData::CInSample_Click, data);
    }
    // What the file becomes: the pixels of the even and the odd columns, and the cause the reader's message
    // gives.
    struct Spoilt {
        const char* what;
        int bitpix;
        double even, odd;
        std::string why;
    };
    static std::vector<Spoilt> spoilt() {
        const std::string none = "it has no defined pixel: each is NaN, an infinity or its BLANK value";
        return {
            {"NaN", FLOAT_IMG, std::nan(""), std::nan(""), none},
            {"infinities", FLOAT_IMG, HUGE_VAL, -HUGE_VAL, none},
            {"BLANK", SHORT_IMG, -32768, -32768, none},
            {"doubles beyond the 32-bit integers", DOUBLE_IMG, 1e39, -1e39,
             "a pixel value lies beyond the 32-bit integers, status 412 of the FITS library (datatype "
             "conversion overflow)"},
        };
    }
    void spoil(const Spoilt& s) const {
        writeFits(data, imageOf(s.bitpix), [&](long c, long) { return c % 2 == 0 ? s.even : s.odd; });
    }
    std::string message(const Spoilt& s) const { return kFitsError + "\n\r" + data + "\n\r" + s.why; }
    std::string data;
};

TEST_F(FitsReadButtonsTest, ARefusedFitsFileGivesTheReadersMessageAlone) {
    const char* const buttons[] = {"Read the files, OK, mask/filter", "Read files OK draw"};
    bool first = true;
    for (const Spoilt& s : spoilt())
        for (const char* button : buttons) {
            SCOPED_TRACE(std::string(s.what) + ", " + button);
            if (!first) SetUp();
            first = false;
            f->CreadFilesOKDraw_f();
            ASSERT_TRUE(workspaceShown());
            ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{});
            const std::string history = readTextFile(g.histoPath);

            spoil(s);
            if (button == buttons[0]) {
                f->CReadFiles_Click();
                EXPECT_FALSE(f->EnterDataOK.Visible()) << "OK would validate the rows of the refused file";
                EXPECT_FALSE(f->EnterdataOKP.Visible());
                if (f->EnterDataOK.Visible()) f->EnterDataOK_Click();
                forms::form<Form3>().Bfilter_Click();
                forms::form<FFilter>().FCOK_Click();
            } else {
                f->CreadFilesOKDraw_f();
            }
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{message(s)});
            EXPECT_EQ(readTextFile(g.histoPath).substr(0, history.size()), history);
            EXPECT_EQ(readTextFile(g.histoPath).find("EnterData", history.size()), std::string::npos)
                << "no input recorded for the refused file";
        }
}

// The history of a good FITS file replayed once the file holds no defined pixel, or values beyond the 32-bit
// integers: the replay stops at the data input with the reader's message; the filter and the steps after
// it are not played (the filter came to nothing on the empty map, and the replay stopped there).
TEST_F(FitsReadButtonsTest, AReplayStopsAtTheRefusedFitsFile) {
    bool first = true;
    for (const Spoilt& s : spoilt()) {
        SCOPED_TRACE(s.what);
        if (!first) SetUp();
        first = false;
        f->CreadFilesOKDraw_f();
        ASSERT_TRUE(workspaceShown());
        const std::string recorded = readTextFile(g.histoPath);
        ASSERT_NE(recorded.find("Filter\r\n"), std::string::npos);
        write("tmp/replayed.txt", recorded);

        spoil(s);
        forms::clearMessages();
        forms::queueOpenFile({path("tmp/replayed.txt")});
        const std::string before = readTextFile(g.histoPath);
        forms::form<Form1>().ExecOldProcess_Click();
        const std::vector<std::string> shown = forms::shownMessages();
        ASSERT_EQ(shown.size(), 2u) << (shown.empty() ? "" : shown.front());
        EXPECT_EQ(shown[0], message(s));
        // The replay's stop names the data input's line that names the file (its path line), and the file.
        EXPECT_NE(shown[1].find(" stops at line 10:"), std::string::npos) << shown[1];
        EXPECT_NE(shown[1].find("camera.fits cannot be read"), std::string::npos) << shown[1];
        const std::string played = readTextFile(g.histoPath).substr(before.size());
        EXPECT_EQ(played.find("Filter"), std::string::npos) << played;
        EXPECT_EQ(g.iOldProcess, 0);
    }
}

// A set chosen after a good treatment in which one file cannot be read: the reader's message and the stop,
// after the files before it in the reading order were read. What the user does next in the workspace (the
// filter applied again, a hole, a centre typed in the file table, "store group", a fit, the map settings,
// next file) gives what it gives without that reading, and the set mended reads as it reads without it.
// The files read before the refused one were taken: the workspace's next steps corrected the old data with
// the new role maps and the new files' values, regrouped the new raw data file (the correction was undone),
// or worked on maps of another detector size.
class RefusedReadTest : public ReadButtonsTest {
protected:
    struct Case {
        const char* name;
        std::function<void(RefusedReadTest&)> choose; // the new set, after the sample set's
        std::function<void(FEnterData&)> button;      // the reading button pressed
        std::string reader;                           // in the reader's message
        std::function<void(RefusedReadTest&)> mend;   // the refused file made good, or left out
        bool freshAlike = true;                       // a fresh program reads the mended set alike
    };
    static void readTheFiles(FEnterData& input) { input.CReadFiles_Click(); }
    static void readFilesOkDraw(FEnterData& input) { input.CreadFilesOKDraw_f(); }

    // A FITS image of the set's instrument: a flat field, with a bump of `bump` counts around the centre.
    void goodFits(const std::string& file, double bump) const {
        writeFits(path(file), FitsFixture{}, [bump](long c, long r) {
            const double x = static_cast<double>(c) - 50.5, y = static_cast<double>(r) - 45.5;
            return inCorner(c, r, 100, 90) ? 3.0 : 100.0 + bump / (1 + (x * x + y * y) / 30);
        });
    }
    // The FITS data source, a FITS file in each role (a background other than the water: the same file
    // leaves the water no net average, which the correction refuses), and `data` in place of the data file.
    void fitsSet(const std::string& data) {
        chooseSource("FIT");
        goodFits("tmp/flat.fits", 0);
        writeFits(path("tmp/dark.fits"), FitsFixture{}, [](long, long) { return 10.0; });
        for (auto role : {&FEnterData::CInSubstract_Click, &FEnterData::CInCalibrate_Click})
            choose(role, path("tmp/flat.fits"));
        choose(&FEnterData::CInBackground_Click, path("tmp/dark.fits"));
        deleteDataRow(0);
        choose(&FEnterData::CInSample_Click, data);
    }
    void deleteDataRow(int row) {
        f->CDeleteFile_Click();
        f->NData_Click(row);
    }

    static std::vector<Case> cases() {
        return {
            {"garbage as the reference, after a new background",
             [](RefusedReadTest& t) {
                 std::string garbage;
                 for (int i = 0; i < 40000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
                 t.write("tmp/KQref.dat", garbage);
                 t.choose(&FEnterData::CInBackground_Click, t.path("sample/KQempty_cell.dat"));
                 t.choose(&FEnterData::CInSubstract_Click, t.path("tmp/KQref.dat"));
             },
             readTheFiles, "KQref.dat is not a complete ORN file",
             [](RefusedReadTest& t) { t.write("tmp/KQref.dat", t.read("sample/KQempty_cell.dat")); }},
            {"a truncated second data file",
             [](RefusedReadTest& t) {
                 t.write("tmp/KQshort.dat", t.read("sample/KQsphere.dat").substr(0, 3000));
                 t.choose(&FEnterData::CInSample_Click, t.path("tmp/KQshort.dat"));
             },
             readFilesOkDraw, "is not a complete ORN file", [](RefusedReadTest& t) { t.deleteDataRow(1); }},
            {"an ORN file declared a FITS file, after FITS roles",
             [](RefusedReadTest& t) { t.fitsSet(t.path("sample/KQsphere.dat")); }, readTheFiles,
             "Are you sure this is a file with FIT format ?",
             [](RefusedReadTest& t) {
                 t.deleteDataRow(0);
                 t.goodFits("tmp/camera.fits", 2000);
                 t.choose(&FEnterData::CInSample_Click, t.path("tmp/camera.fits"));
             },
             false},
            {"a FITS file with no defined pixel, after FITS roles",
             [](RefusedReadTest& t) {
                 writeFits(t.path("tmp/camera.fits"), imageOf(FLOAT_IMG),
                           [](long, long) { return std::nan(""); });
                 t.fitsSet(t.path("tmp/camera.fits"));
             },
             readFilesOkDraw, "it has no defined pixel",
             [](RefusedReadTest& t) { t.goodFits("tmp/camera.fits", 2000); }, false},
        };
    }

    // What a step leaves: the workspace's map and graph, the selected cells and the curve's points, the
    // fitted parameters, what it recorded, said and stored (the program directory taken out of paths), the
    // lines of the file table and the steps recorded for a serial run.
    struct Outcome {
        QImage map, graph;
        int32_t selected = 0, points = 0;
        std::vector<double> parameters;
        std::string recorded;
        std::vector<std::string> said;
        std::map<std::string, std::string> stored;
        std::vector<std::string> table;
        std::string serialSteps;
    };
    std::string withoutDir(std::string text) const {
        for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<dir>/");
        return text;
    }
    Outcome outcome(size_t& historyRead) const {
        Form3& w = forms::form<Form3>();
        Outcome o{w.pct.image().copy(), w.PGraph.image().copy(), g.icomax, g.ptCount, {}, {}, {}, {}, {}, {}};
        for (int i = 1; i <= g.MP; ++i) o.parameters.push_back(g.parr(i));
        const std::string history = readTextFile(g.histoPath);
        o.recorded = history.substr(std::min(historyRead, history.size()));
        historyRead = history.size();
        for (const std::string& text : forms::shownMessages()) o.said.push_back(withoutDir(text));
        forms::clearMessages();
        for (const auto& e : std::filesystem::directory_iterator(dir + "tmp"))
            if (const std::string name = e.path().filename().string();
                name.starts_with("KQsphere_") || name.find("_after") != std::string::npos)
                o.stored[name] = withoutDir(readTextFile(e.path().string()));
        for (int i = 0; i <= 25; ++i)
            if (w.Lwc1[i].Visible()) o.table.push_back(w.Lwc1[i].Caption());
        o.serialSteps = read("datv/store_seq.txt");
        return o;
    }

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    static std::vector<Step> steps() {
        int enter = 13;
        return {
            {"the filter applied again",
             [] {
                 forms::form<Form3>().Bfilter_Click();
                 forms::form<FFilter>().FCOK_Click();
             }},
            {"a hole", typedHole},
            {"a centre typed in the file table",
             [enter]() mutable {
                 Form3& w = forms::form<Form3>();
                 w.TWC1_12[0].Text("63.5");
                 w.TWC1_12_KeyPress(0, enter);
             }},
            {"store group",
             [enter]() mutable {
                 Form3& w = forms::form<Form3>();
                 w.Cxystorg_Click();
                 w.TStorgSuffixa.Text("after");
                 w.TStorgSuffixa_KeyPress(enter);
             }},
            {"a fit",
             [] {
                 ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "4.4", "3"));
                 forms::form<FFit>().FitOK_Click();
             }},
            {"the map settings",
             [] {
                 FMenuMap& map = forms::form<FMenuMap>();
                 map.CgridMap.Click();
                 map.CMapOK.Click();
             }},
            {"next file", [] { forms::form<Form3>().Cnext_Click(); }},
        };
    }

    // The user's steps, one after the other; what each left.
    std::vector<Outcome> stepOutcomes() {
        forms::clearMessages();
        size_t historyRead = readTextFile(g.histoPath).size();
        std::vector<Outcome> outcomes;
        for (const Step& step : steps()) {
            step.run();
            outcomes.push_back(outcome(historyRead));
        }
        return outcomes;
    }
    static void expectSameSteps(const std::vector<Outcome>& after, const std::vector<Outcome>& before) {
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(steps()[i].name);
            const Outcome &b = before[i], &a = after[i];
            EXPECT_TRUE(a.map == b.map) << "the map";
            EXPECT_TRUE(a.graph == b.graph) << "the graph";
            EXPECT_EQ(a.selected, b.selected);
            EXPECT_EQ(a.points, b.points);
            EXPECT_EQ(a.parameters, b.parameters);
            EXPECT_EQ(a.recorded, b.recorded);
            EXPECT_EQ(a.said, b.said);
            EXPECT_EQ(a.stored.size(), b.stored.size());
            for (const auto& [name, text] : b.stored)
                EXPECT_TRUE(a.stored.count(name) && a.stored.at(name) == text) << name;
            EXPECT_EQ(a.table, b.table) << "the file table";
            EXPECT_EQ(a.serialSteps, b.serialSteps) << "the serial run's steps";
        }
    }

    // Files chosen after the sample set's, not read.
    struct Choice {
        const char* name;
        std::function<void(RefusedReadTest&)> choose;
        std::string recorded; // in the data input recorded once the choice is read and confirmed
    };
    static std::vector<Choice> choices() {
        return {
            {"a new reference and a new background",
             [](RefusedReadTest& t) {
                 t.write("tmp/KQref.dat", t.read("sample/KQempty_cell.dat"));
                 t.choose(&FEnterData::CInBackground_Click, t.path("sample/KQempty_cell.dat"));
                 t.choose(&FEnterData::CInSubstract_Click, t.path("tmp/KQref.dat"));
             },
             "Reference 1\r\ntmp/KQref.dat KQref.dat\r\n"},
            {"a second data file",
             [](RefusedReadTest& t) { t.choose(&FEnterData::CInSample_Click, t.path("sample/KQwater.dat")); },
             "Samples number 2\r\nsample/KQsphere.dat KQsphere.dat\r\n"},
            {"the data file replaced",
             [](RefusedReadTest& t) {
                 t.deleteDataRow(0);
                 t.choose(&FEnterData::CInSample_Click, t.path("sample/KQwater.dat"));
             },
             "Samples number 1\r\nsample/KQwater.dat KQwater.dat\r\n"},
            {"the reference removed",
             [](RefusedReadTest& t) {
                 t.f->CDeleteFile_Click();
                 t.f->NReference_Click();
             },
             "Reference 0\r\n"},
            {"17 more data files",
             [](RefusedReadTest& t) {
                 forms::queueOpenFile(std::vector<std::string>(17, t.path("sample/KQwater.dat")));
                 t.f->CInSample_Click();
             },
             "Samples number 18\r\nsample/KQsphere.dat KQsphere.dat\r\n"},
        };
    }
    // The file-name boxes of the input form: what it shows of the choice.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (forms::TextBox* box :
             {&f->NReference, &f->NCalibration, &f->NBackground, &f->NData[0], &f->NData[1], &f->NData[2]})
            v.push_back(box->Text() + (box->Visible() ? "" : " (hidden)"));
        return v;
    }

    // The sample set read and filtered, then the set of `c` chosen, read with its button when `read`
    // (refused), then the user's steps; what each left.
    std::vector<Outcome> userSteps(const Case& c, bool read) {
        SetUp();
        chooseSampleSet();
        readAndFilter();
        c.choose(*this);
        if (read) {
            forms::clearMessages();
            c.button(*f);
            const std::vector<std::string> said = forms::shownMessages();
            EXPECT_EQ(said.size(), 1u);
            EXPECT_TRUE(!said.empty() && said[0].find(c.reader) != std::string::npos)
                << (said.empty() ? "" : said[0]);
        }
        return stepOutcomes();
    }
};

TEST_F(RefusedReadTest, TheWorkspaceStepsAfterARefusedReadGiveWhatTheyGaveBeforeIt) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<Outcome> unread = userSteps(c, false), refused = userSteps(c, true);
        expectSameSteps(refused, unread);
    }
}

// Files chosen in the input form after a good treatment and not read: the workspace's steps give what
// they give without the choice, and the input form goes on showing the choice for its own reading. The
// choice had changed the input in force at once: a centre typed in the file table validated the input as
// the form showed it (the history recorded a reference or a data file never read, the file table named
// them, a second file unread split the map), "store group" named its files after a data file never read,
// the removed reference left the corrections, and 17 files chosen made every later step a serial run's.
TEST_F(RefusedReadTest, FilesChosenButNotReadLeaveTheWorkspaceAsItWas) {
    SetUp();
    chooseSampleSet();
    readAndFilter();
    const std::vector<Outcome> untouched = stepOutcomes();
    for (const Choice& c : choices()) {
        SCOPED_TRACE(c.name);
        SetUp();
        chooseSampleSet();
        readAndFilter();
        c.choose(*this);
        const std::vector<std::string> chosen = names();
        const std::vector<Outcome> after = stepOutcomes();
        expectSameSteps(after, untouched);
        // "next file", the last step, took the data file the choice kept along: back to it, the input
        // shows the choice.
        forms::form<Form3>().Cprevious_Click();
        EXPECT_EQ(names(), chosen) << "the choice the input form shows";
    }
}

// The files chosen, then workspace steps that leave the input and the map as they are (the filter applied
// again, a stored group), then the choice read, confirmed and filtered: the input recorded is the choice,
// with the map, the curve and the Fit button of the choice read at once.
TEST_F(RefusedReadTest, FilesChosenAreReadAsChosenAfterWorkspaceSteps) {
    const std::vector<Step> all = steps();
    for (const Choice& c : choices()) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> read;
        for (const bool stepsBetween : {false, true}) {
            SetUp();
            chooseSampleSet();
            readAndFilter();
            c.choose(*this);
            if (stepsBetween)
                for (size_t k : {0, 3}) all[k].run();
            const size_t before = readTextFile(g.histoPath).size();
            readAndFilter();
            const std::string recorded = readTextFile(g.histoPath).substr(before);
            EXPECT_NE(recorded.find(c.recorded), std::string::npos) << recorded;
            read.push_back(seen());
        }
        ASSERT_GT(read[0].selected, 0);
        expectSame(read[1], read[0]);
    }
}

// The set mended after the refused read (the file made good, or left out), read, confirmed and filtered:
// the map, the curve and the Fit button it gives without the refused read, and, where its files give every
// value of the rows (the FITS files give no monitor, which the rows keep from the files read before), those
// of a fresh program that reads it.
TEST_F(RefusedReadTest, TheSetMendedReadsAsWithoutTheRefusedRead) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> mended;
        for (const bool refused : {false, true}) {
            SetUp();
            chooseSampleSet();
            readAndFilter();
            c.choose(*this);
            if (refused) c.button(*f);
            c.mend(*this);
            readAndFilter();
            mended.push_back(seen());
        }
        ASSERT_GT(mended[0].selected, 0);
        expectSame(mended[1], mended[0]);
        if (!c.freshAlike) continue;
        SetUp();
        chooseSampleSet();
        c.choose(*this);
        c.mend(*this);
        readAndFilter();
        expectSame(mended[1], seen());
    }
}

} // namespace
