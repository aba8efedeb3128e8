#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "app/input_in_force.h"
#include "input_classic/fenterdata.h"
#include "masking/removed_pixels.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/beam_catcher.h"
#include "reduction/correction.h"
#include "reduction/display_chain.h"
#include "reduction/maps_as_read.h"
#include "reduction/read_files.h"
#include "reduction/smoothing.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

// The sample set of the program directory, read as the classic input reads it after its OK.
class DisplayChainTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>(); // the start-up: defaults, screen metrics, palette
        g.idsource = 1;
        g.LCWavDist = "stored_values";
        g.LCCalMeth = "cell_by_cell";
        g.C_fn(1) = path("sample/KQempty_cell.dat");
        g.C_fn(2) = path("sample/KQwater.dat");
        g.C_fn(3) = path("sample/KQbackground.dat");
        g.C_fn(g.Nbc + 1) = path("sample/KQsphere.dat");
        g.ndlu = 1;
        g.Fw = 1;
        g.calThresh = 0.1f;
        CReadFiles_f();
        ASSERT_EQ(g.lsuccess, 0);
        // What the input form's boxes give the roles: their transmissions.
        g.Trans(1) = 0.94f;
        g.Trans(2) = 0.52f;
        g.Trans(3) = 1;
        g.iContextOK = 1;
        // The cases start from this state again: no window may be left that it points to.
        forms::unload<Form3>();
        n = g.nx * g.ny;
        read.assign(&g.SampleInt(1), &g.SampleInt(1) + n);
        readErr.assign(&g.SampleErr(1), &g.SampleErr(1) + n);
    }

    // The corrected map as the kernels give it from the maps read: beam catcher, smoothing, correction.
    std::vector<float> expected(bool smooth) {
        std::vector<float> I = read, E = readErr;
        const float xc = g.Centre(g.Nbc + 1), yc = g.Centre(g.Nbc + 21), radBC = g.Centre(g.Nbc + 41);
        for (const auto& [x, y] : beamCatcherPixels(xc, yc, radBC, false, g.nx, g.ny))
            I[static_cast<size_t>((x - 1) * g.ny + y - 1)] = 0;
        if (smooth) smoothLowCounts(I, E, g.nx, g.ny, g.tsmooth, {xc, yc, radBC, false});

        Map2<float> cal = g.CalInt, bck = g.BckInt;
        const LineColumnResult averages = lineColumnCalibration(cal, &bck, false);
        correction::Settings s;
        s.nx = g.nx;
        s.ny = g.ny;
        s.imult = g.imult;
        s.inormMonit = g.inormMonit;
        s.idsource = g.idsource;
        s.calav = averages.calav;
        s.bckav = averages.bckav;
        s.calErrFactor = 1; // cell by cell
        s.calThresh = g.calThresh;
        s.Fw = g.Fw;
        s.angsolr = {g.angsolr.data(), static_cast<size_t>(g.angsolr.size())};
        auto context = [](int slot) {
            return correction::SlotContext{g.Monit(slot), g.Trans(slot), g.Thick(slot), g.Dist(slot)};
        };
        auto role = [&](int slot, const Map2<float>& m) {
            return correction::Role{context(slot), {m.data(), static_cast<size_t>(m.size())}};
        };
        std::vector<correction::SlotContext> files = {context(g.Nbc + 1)};
        std::vector<float> work(static_cast<size_t>(n), 0.0f);
        correction::correctMaps(s, files, role(1, g.RefInt), role(2, cal), role(3, bck), {I, E, work});
        return I;
    }

    // Mean corrected intensity of the cells from r1 to r2 cells from the centre.
    static double ringMean(double r1, double r2) {
        double sum = 0;
        int count = 0;
        for (int x = 1; x <= 128; ++x)
            for (int y = 1; y <= 128; ++y) {
                const double r = std::hypot(x - 64.5, y - 64.5);
                if (r < r1 || r >= r2) continue;
                sum += g.SampleInt((x - 1) * 128 + y);
                ++count;
            }
        return sum / count;
    }

    std::vector<float> shown() const { return {&g.SampleInt(1), &g.SampleInt(1) + n}; }

    int32_t n = 0;
    std::vector<float> read, readErr;
};

} // namespace

TEST_F(DisplayChainTest, TheSampleSetIsCorrectedAndDrawn) {
    // The context files of the program directory match the set.
    EXPECT_EQ(g.nx, 128);
    EXPECT_EQ(g.Wav(g.Nbc + 1), 6.0f);
    EXPECT_EQ(g.Dist(g.Nbc + 1), 2000.0f);
    EXPECT_EQ(g.Centre(g.Nbc + 1), 64.5f);
    EXPECT_EQ(g.Centre(g.Nbc + 41), 4.0f);
    EXPECT_EQ(g.Trans(g.Nbc + 1), 0.83f);

    const struct {
        const char* name;
        int16_t ismooth;
    } cases[] = {{"plain", 0}, {"smoothed", 1}};
    const ProgramState before = g;
    for (const auto& c : cases) {
        g = before;
        g.ismooth = c.ismooth;
        g.tsmooth = 30;
        g.lstat = 7;
        const std::vector<float> want = expected(c.ismooth == 1);
        EXPECT_EQ(EnterDatadisplay_f(), 0);
        EXPECT_EQ(shown(), want) << c.name;
        EXPECT_EQ(g.lstat, 0) << c.name;
        // The beam catcher emptied, and the first minimum of the spheres' rings (r = 11.4 cells) well
        // below the maximum after it (r = 14.7).
        EXPECT_EQ(g.SampleInt(64 * 128 + 65), 0.0f) << c.name;
        EXPECT_GT(ringMean(14, 15.5), 2 * ringMean(11, 12)) << c.name;

        Form3& f = forms::form<Form3>();
        EXPECT_TRUE(f.Visible()) << c.name;
        EXPECT_EQ(g.mapIdx.size(), static_cast<long>(g.mapW) * g.mapH) << c.name;
        EXPECT_EQ(g.graphW, g.graphH) << c.name; // an image: square graph surface
        EXPECT_EQ(f.Lwc1[0].Caption().find("KQsphere.dat") != std::string::npos ||
                      f.Lwc1[2].Caption().find("KQsphere.dat") != std::string::npos,
                  true)
            << c.name;
        // The map is painted: the picture holds more than its background colour.
        const QImage& image = f.pct.image();
        ASSERT_FALSE(image.isNull());
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; y += 3)
            for (int x = 0; x < image.width() && !painted; x += 3)
                painted = image.pixel(x, y) != image.pixel(0, 0);
        EXPECT_TRUE(painted) << c.name;
        forms::unload<Form3>();
    }
}

TEST_F(DisplayChainTest, WhereTheChainStops) {
    const ProgramState before = g;
    const struct {
        const char* name;
        int16_t viewer, ismooth, contextOK;
        bool noCalibration;
    } cases[] = {
        // The run viewer's raw files, run as the batch input's: drawn as read, smoothed when smoothing is on.
        {"raw viewer", 1, 1, 1, false},
        // No calibration average: nothing after the calibration preparation.
        {"no calibration average", 0, 0, 1, true},
        // Without a usable context only the layout runs.
        {"no context", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        g = before;
        forms::clearMessages();
        g.iCrawFiles = c.viewer;
        if (c.viewer == 1)
            batchInputTakesOver();
        else
            classicInputTakesOver();
        g.ismooth = c.ismooth;
        g.tsmooth = 30;
        g.iContextOK = c.contextOK;
        if (c.noCalibration) {
            g.CalInt.fill(0); // a water map without counts, as read
            maps_as_read::keepCalibration();
        }
        g.lstat = 7;
        std::vector<float> want = read, wantErr = readErr;
        if (c.ismooth == 1)
            smoothLowCounts(want, wantErr, g.nx, g.ny, g.tsmooth,
                            {g.geomPar(28), g.geomPar(29), g.radBC, false});
        EXPECT_EQ(EnterDatadisplay_f(), 0) << c.name;
        EXPECT_EQ(shown(), want) << c.name;
        EXPECT_EQ(g.nremoved, 0) << c.name; // no beam-catcher mask
        const bool drawn = c.viewer == 1;
        EXPECT_EQ(forms::isLoaded<Form3>() && forms::form<Form3>().Visible(), drawn) << c.name;
        EXPECT_EQ(g.lstat, c.noCalibration ? 7 : 0) << c.name;
        if (c.noCalibration) {
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"The calculated average is 0"});
        }
        forms::unload<Form3>();
    }
}

TEST(DisplayChainSizes, GraphSurfaceFollowsTheScreenAndTheData) {
    const struct {
        float ratio;
        bool curves;
        float graphW0;
        int32_t graphW, graphH;
    } cases[] = {{1.0f, false, 660, 660, 660},
                 {0.9f, false, 660, 594, 594},
                 {0.9f, true, 1100, 990, 594},
                 {1.25f, true, 1100, 1375, 825}};
    for (const auto& c : cases) {
        const display_chain::SurfaceSizes s = display_chain::surfaceSizes(c.ratio, c.curves);
        EXPECT_EQ(s.graphW0, c.graphW0);
        EXPECT_EQ(s.graphW, c.graphW) << c.ratio;
        EXPECT_EQ(s.graphH, c.graphH) << c.ratio;
    }
}

class FilesInDirTest : public WindowsTest {};

TEST_F(FilesInDirTest, ListsTheFilesOfTheFirstDataFilesFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(path("runs/sub"));
    for (const char* name : {"b.dat", "a.dat", ".hidden", "c d.dat"}) write(std::string("runs/") + name, "x");
    forms::form<FEnterData>().NData[0].Text("b.dat");
    g.inFilesDir = 9;
    EXPECT_EQ(filesinDir(path("runs/b.dat")), 0);
    EXPECT_EQ(g.nFilesInDir, 3);
    ASSERT_EQ(g.FilesInDir.size(), 3);
    EXPECT_EQ(g.FilesInDir(1), path("runs/a.dat"));
    EXPECT_EQ(g.FilesInDir(2), path("runs/b.dat"));
    EXPECT_EQ(g.FilesInDir(3), path("runs/c d.dat"));
    EXPECT_EQ(g.inFilesDir, 2);

    // A name not in the folder keeps the position; an empty folder keeps the whole list.
    forms::form<FEnterData>().NData[0].Text("z.dat");
    filesinDir(path("runs/a.dat"));
    EXPECT_EQ(g.inFilesDir, 2);
    filesinDir(path("runs/sub/x.dat"));
    EXPECT_EQ(g.nFilesInDir, 3);
    EXPECT_EQ(g.FilesInDir(1), path("runs/a.dat"));
}

class DisplayChainCurvesTest : public WindowsTest {};

TEST_F(DisplayChainCurvesTest, CurvesAreDrawnWithTheRadialFilter) {
    forms::form<Form1>();
    g.idimf = 1;
    g.ndlu = 4;
    g.imask = 1;
    g.iContextOK = 0; // curves need no detector context
    g.lstat = 7;
    EXPECT_EQ(EnterDatadisplay_f(), 0);
    EXPECT_EQ(g.imask, 3);
    EXPECT_EQ(g.nbCurves, 4);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(g.ifiledraw(i), i);
    EXPECT_EQ(g.graphW0, 1100.0f);
    EXPECT_EQ(g.graphW, display_chain::surfaceSizes(g.form3ratio, true).graphW);
    EXPECT_EQ(g.graphIdx.size(), static_cast<long>(g.graphW) * g.graphH);
    EXPECT_TRUE(forms::form<Form3>().Visible());
    EXPECT_EQ(g.lstat, 0);
}

namespace {

// The classic input on the sample set, as the README's walk-through uses it: the corrected map after
// its OK paths.
class RepeatedOkTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.tsmooth = 30;
    }

    // What the workspace shows of the corrected data, and what the holes would put back.
    struct Shown {
        std::vector<float> I, E, calibration;
        float Imax = 0, Imin = 0;
        int32_t ndlu = 0, nremoved = 0;
        float monitor = 0;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << "Imax " << s.Imax << " Imin " << s.Imin << " ndlu " << s.ndlu << " nremoved " << s.nremoved
                << " monitor " << s.monitor << " I(64,75) " << s.I.at(63 * 128 + 74);
        }
    };
    static Shown shown() {
        const long n = static_cast<long>(g.ndlu) * g.nx * g.ny;
        return {{&g.SampleInt(1), &g.SampleInt(1) + n},
                {&g.SampleErr(1), &g.SampleErr(1) + n},
                {g.CalInt.data(), g.CalInt.data() + g.CalInt.size()},
                g.Imax,
                g.Imin,
                g.ndlu,
                g.nremoved,
                g.Monit(g.Nbc + 1)};
    }
};

} // namespace

TEST_F(RepeatedOkTest, EveryOkPathGivesTheSameMap) {
    const struct {
        const char* method;
        int16_t ismooth;
    } configurations[] = {{"cell_by_cell", 0}, {"line_column", 1}};
    for (const auto& c : configurations) {
        SCOPED_TRACE(c.method);
        // The draw path of the previous configuration graphs its filter, and may say so.
        forms::clearMessages();
        g.LCCalMeth = c.method;
        g.ismooth = c.ismooth;
        sample("sample/KQsphere.dat");
        f->CReadFiles_Click();
        ASSERT_EQ(g.lsuccess, 0);
        f->EnterDataOK_Click();
        ASSERT_TRUE(forms::shownMessages().empty());
        ASSERT_EQ(g.lstat, 0);
        const Shown first = shown();
        EXPECT_GT(first.Imax, 0);
        EXPECT_EQ(forms::form<Form3>().LXmax.Caption(), "x=" + plainText(g.ixMax));
        EXPECT_GT(first.nremoved, 0); // the beam catcher

        const struct {
            const char* name;
            std::function<void()> press;
        } paths[] = {
            {"OK again", [&] { f->EnterDataOK_Click(); }},
            {"OK a third time", [&] { f->EnterDataOK_Click(); }},
            {"OK after closing the workspace",
             [&] {
                 forms::unload<Form3>();
                 forms::collectUnloaded();
                 f->EnterDataOK_Click();
             }},
            // A hole made on the map belongs to that map: the next OK starts again from the files.
            {"OK after a hole",
             [&] {
                 removePixel(40 * 128 + 40);
                 f->EnterDataOK_Click();
             }},
            {"Read files + OK", [&] { f->CreadFilesOK_Click(); }},
            {"Read files OK draw", [&] { f->CreadFilesOKDraw_f(); }},
            {"OK after reading", [&] { f->EnterDataOK_Click(); }},
            {"the display chain alone", [] { EnterDatadisplay_f(); }},
        };
        for (const auto& p : paths) {
            p.press();
            EXPECT_EQ(shown(), first) << p.name;
            ASSERT_TRUE(forms::isLoaded<Form3>() && forms::form<Form3>().Visible()) << p.name;
            // Where the maximum lies, also when the window was made by this run.
            EXPECT_EQ(forms::form<Form3>().LXmax.Caption(), "x=" + plainText(g.ixMax)) << p.name;
            EXPECT_EQ(forms::form<Form3>().LYMax.Caption(), "y=" + plainText(g.iyMax)) << p.name;
        }

        // A reading in between takes the new files.
        sample("sample/KQwater.dat");
        f->CreadFilesOK_Click();
        const Shown water = shown();
        EXPECT_NE(water.I, first.I);
        f->EnterDataOK_Click();
        EXPECT_EQ(shown(), water);
    }
}

// "Add the files": each run adds the files as read once, with their errors combined once, and the first
// file's monitor is the sum of the monitors as typed.
TEST_F(RepeatedOkTest, AddedFilesAreAddedOnceByEveryRun) {
    g.LCCalMeth = "cell_by_cell";
    g.ndlu = 2;
    g.NbSamples = 1;
    g.C_fn(g.Nbc + 2) = path("sample/KQempty_cell.dat");
    CReadFiles_f();
    ASSERT_EQ(g.lsuccess, 0);
    g.Trans(1) = 0.94f;
    g.Trans(2) = 0.52f;
    g.Trans(3) = 1;
    g.Monit(g.Nbc + 1) = 1000;
    g.Monit(g.Nbc + 2) = 500;
    g.iContextOK = 1;
    g.imult = 3;
    const ProgramState read = g;

    // The several-files step combines the errors, then runs the chain; a single run as the maps stand
    // gives the reference.
    g.mapsAsRead = {};
    CreadFiles_mult();
    EnterDatadisplay_f();
    const Shown once = shown();
    ASSERT_EQ(once.ndlu, 1);
    EXPECT_EQ(once.monitor, 1500.0f);

    g = read;
    const struct {
        const char* name;
        std::function<void()> run;
    } runs[] = {
        {"several-files step",
         [] {
             CreadFiles_mult();
             EnterDatadisplay_f();
         }},
        {"again",
         [] {
             CreadFiles_mult();
             EnterDatadisplay_f();
         }},
        {"the display chain alone", [] { EnterDatadisplay_f(); }},
    };
    for (const auto& r : runs) {
        r.run();
        EXPECT_EQ(shown(), once) << r.name;
        EXPECT_EQ(g.Monit(g.Nbc + 2), 500.0f) << r.name;
    }
}

// A calibration threshold above every cell of the water leaves every corrected cell 0: the user is told
// so, where it went without a word. A threshold that keeps cells says nothing.
TEST_F(DisplayChainTest, AThresholdAboveEveryCalibrationCellIsSaid) {
    for (const float threshold : {2.0f, 1e30f, 3.4028235e38f, 0.2f}) {
        SCOPED_TRACE(threshold);
        g.calThresh = threshold;
        forms::clearMessages();
        EXPECT_EQ(EnterDatadisplay_f(), 0);
        const bool nothingKept = threshold > 1;
        EXPECT_EQ(g.calibrationBelowThreshold, nothingKept);
        if (nothingKept) {
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_EQ(
                forms::shownMessages()[0].rfind("No cell of the calibration file is above the calibration "
                                                "threshold " +
                                                    plainText(threshold),
                                                0),
                0u)
                << forms::shownMessages()[0];
            const std::vector<float> cells = shown();
            EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](float v) { return v == 0; }));
        } else {
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        }
    }
}

// An input the correction refuses leaves the user in the input form, its refusal shown once, as the OK's
// own refusals do: the workspace, which the correction had loaded, came up over the form with an empty map
// and the banner "Monitor 0" (with the guided tour on, with the tour's help about the map as well).
TEST_F(RepeatedOkTest, AnInputTheCorrectionRefusesLeavesTheUserInTheInput) {
    const struct {
        const char* what;
        void (FEnterData::*button)();
        int16_t tour;
    } cases[] = {
        {"OK", &FEnterData::EnterDataOK_Click, 0},
        {"+", &FEnterData::EnterdataOKP_Click, 0},
        {"OK with the guided tour on", &FEnterData::EnterDataOK_Click, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp(); // a fresh start
        f->Show();
        f->CReadFiles_Click();
        g.iHelpBeg = c.tour;
        f->Mdata1[0].Text("1E-37");
        forms::clearMessages();
        std::invoke(c.button, *f);
        EXPECT_EQ(g.uncorrected, Uncorrected::correctionRefused);
        const std::vector<std::string> said = forms::shownMessages();
        EXPECT_EQ(said.size(), 1u);
        EXPECT_TRUE(!said.empty() && said[0].starts_with("Data file 1 cannot be corrected"));
        EXPECT_FALSE(forms::isLoaded<Form3>() && forms::form<Form3>().Visible());
        EXPECT_TRUE(f->Visible());
    }
}

// A monitor the correction cannot take (1E-37 for the spheres, against 150000 for the empty cell), typed
// in the data row or replayed from a history's values line: the OK names it and says why, corrects and
// draws nothing, and nothing is regrouped or stored from the files until a good value is given, which
// then gives what a fresh input gives. The replay stops at the step after its data input. The correction
// went on with the empty cell scaled by 5.9E-43 (left unsubtracted), and a store of the ring wrote 96
// lines of Infinity.
TEST_F(RepeatedOkTest, AMonitorTheCorrectionCannotTakeIsNamedAndNothingIsCorrected) {
    const auto why = [](const std::string& monitor, const std::string& ratio) {
        return "Data file 1 cannot be corrected: the reference (empty cell) is scaled to it by the ratio of "
               "the factors (transmission x monitor x thickness / distance^2) of data file 1 and the "
               "reference (empty cell), " +
               ratio +
               ", which no single float holds (from 1.175494E-38 to 3.402823E+38 in size).\n\rTheir monitors "
               "lie furthest apart: " +
               monitor + " for data file 1, 150000 for the reference (empty cell).";
    };
    const std::string nothing =
        "\n\rNothing is corrected or drawn: change that value in the data input, then click \"OK\".";
    const auto stored = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path("tmp")))
            if (e.path().filename().string().starts_with("KQsphere_")) names.push_back(e.path().filename());
        return names;
    };
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    const Shown fresh = shown();
    const std::string input = readTextFile(g.histoPath);

    forms::clearMessages();
    f->Mdata1[0].Text("1E-37");
    f->EnterDataOK_Click();
    const std::string said = why("1E-37", "5.886525E-43");
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{said + nothing});
    EXPECT_EQ(g.uncorrected, Uncorrected::correctionRefused);
    const long n = g.nx * g.ny;
    EXPECT_TRUE(
        std::equal(g.mapsAsRead.sampleInt.begin(), g.mapsAsRead.sampleInt.begin() + n, &g.SampleInt(1)));
    forms::clearMessages();
    applyRing();
    storeGroup("x");
    ASSERT_EQ(forms::shownMessages().size(), 2u);
    for (const std::string& message : forms::shownMessages())
        EXPECT_NE(message.find(said), std::string::npos) << message;
    EXPECT_EQ(stored(), std::vector<std::string>{});

    forms::clearMessages();
    f->Mdata1[0].Text("150000");
    f->EnterDataOK_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(shown(), fresh);

    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    // The replay stops at the data input's keyword line, its first.
    const int inputLine = 1;
    ASSERT_EQ(input.rfind("EnterData\r\n", 0), 0u);
    for (const auto& [monitor, ratio] :
         {std::pair{"1E-37", "5.886525E-43"}, std::pair{"1.2e-38", "7.06383E-44"}}) {
        SCOPED_TRACE(monitor);
        std::string history = input;
        history.replace(history.find("150000 0.83"), 6, monitor);
        const std::vector<std::string> shownByReplay =
            replayInFreshProgram(history + ring + "Store QOLMIR\r\nx\r\n");
        const std::string replayed = why(std::string(monitor) == "1E-37" ? "1E-37" : "1.2E-38", ratio);
        ASSERT_EQ(shownByReplay.size(), 2u);
        EXPECT_EQ(shownByReplay[0], replayed + nothing);
        EXPECT_EQ(shownByReplay[1].rfind(
                      "The replay of treatment.txt stops at line " + std::to_string(inputLine) + ":\n\r", 0),
                  0u)
            << shownByReplay[1];
        EXPECT_NE(shownByReplay[1].find(replayed), std::string::npos) << shownByReplay[1];
        EXPECT_EQ(stored(), std::vector<std::string>{});
    }
}
