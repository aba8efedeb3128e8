#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "app/form1.h"
#include "app/history.h"
#include "app/utilities.h"
#include "graphics/fmenumap.h"
#include "graphics/map_layout.h"
#include "graphics/map_menu.h"
#include "graphics/map_renderer.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

using namespace map_menu;

namespace {

bool wasShown(const std::string& message) {
    const auto& m = forms::shownMessages();
    return std::find(m.begin(), m.end(), message) != m.end();
}

// Cell (i, j) of an nx x ny map, column-major from 0.
size_t cell(int i, int j, int ny) {
    return static_cast<size_t>(i - 1) * ny + (j - 1);
}

// A value that names its cell: a cell taken from the wrong place reads back as another cell.
float id(int i, int j) {
    return static_cast<float>(i * 1000 + j);
}

struct Maps {
    std::vector<float> I, E;
};
Maps namedMaps(int nx, int ny) {
    Maps m{std::vector<float>(static_cast<size_t>(nx) * ny),
           std::vector<float>(static_cast<size_t>(nx) * ny)};
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) {
            m.I[cell(i, j, ny)] = id(i, j);
            m.E[cell(i, j, ny)] = -id(i, j);
        }
    return m;
}

} // namespace

// ---- The numeric work

TEST(MapRotation, PivotIsTheRoundedCentreAndRadiusTheLargestCircleInside) {
    const struct {
        float x, y;
        int nx, ny;
        Pivot want;
    } cases[] = {
        {64.4f, 70.6f, 128, 128, {64, 71, 57}},
        {64.5f, 63.5f, 128, 128, {64, 64, 64}}, // halves to even
        {10, 6, 20, 12, {10, 6, 6}},
        {0.2f, 50, 128, 128, {0, 50, 0}}, // on the edge: no circle
        {127.6f, 50, 128, 128, {128, 50, 0}},
        // Off the detector on any side, or at a corner: no circle, the same on every side.
        {-5, 50, 128, 128, {-5, 50, 0}},
        {200, 64.5f, 128, 128, {200, 64, 0}},
        {64.5f, 300, 128, 128, {64, 300, 0}},
        {64.5f, -0.5f, 128, 128, {64, 0, 0}},
        {-3, -4, 128, 128, {-3, -4, 0}},
        {131, 140, 128, 128, {131, 140, 0}},
        {-3, 140, 128, 128, {-3, 140, 0}},
        {131, -4, 128, 128, {131, -4, 0}},
        // Far off the detector, or not a number: the ends of the integers (NaN 0), with no overflow.
        {1e30f, 50, 128, 128, {INT32_MAX, 50, 0}},
        {-3e38f, 50, 128, 128, {INT32_MIN, 50, 0}},
        {50, 3e38f, 128, 128, {50, INT32_MAX, 0}},
        {-3e38f, -3e38f, 128, 128, {INT32_MIN, INT32_MIN, 0}},
        {50, std::nanf(""), 128, 128, {50, 0, 0}},
        {std::nanf(""), 50, 128, 128, {0, 50, 0}},
    };
    for (const auto& c : cases) {
        const Pivot p = rotationPivot(c.x, c.y, c.nx, c.ny);
        EXPECT_EQ(p.xc, c.want.xc) << c.x;
        EXPECT_EQ(p.yc, c.want.yc) << c.y;
        EXPECT_EQ(p.R, c.want.R) << c.x << " " << c.y;
    }
}

// A 128 x 128 file turned by 90 degrees about (64.4, 70.6): the pivot (64, 71) stays, the cell right of
// it takes the cell below it, and everything farther than 57 cells is 0; the errors turn with it.
TEST(MapRotation, QuarterTurnAboutTheRoundedCentreInsideTheCircle) {
    const int n = 128;
    Maps m = namedMaps(n, n);
    const Pivot p = rotationPivot(64.4f, 70.6f, n, n);
    rotateMaps(m.I, m.E, n, n, p, 90);

    EXPECT_EQ(m.I[cell(64, 71, n)], id(64, 71));
    EXPECT_EQ(m.I[cell(65, 71, n)], id(64, 70));
    EXPECT_EQ(m.I[cell(64, 72, n)], id(65, 71));
    EXPECT_EQ(m.I[cell(64 + 56, 71, n)], id(64, 71 - 56));
    int wrong = 0, outsideNotZero = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const int d2 = (i - 64) * (i - 64) + (j - 71) * (j - 71);
            const float v = m.I[cell(i, j, n)], e = m.E[cell(i, j, n)];
            if (d2 > 57 * 57) {
                outsideNotZero += v != 0 || e != 0;
            } else if (d2 < 57 * 57) {
                // Source (64 + dy, 71 - dx): the same distance, so inside.
                const float want = id(64 + (j - 71), 71 - (i - 64));
                wrong += v != want || e != -want;
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(outsideNotZero, 0);
}

// A map wider than high, turned by 0 degrees: the cells inside the circle stay, the others become 0
// (a column/row mix-up would move them).
TEST(MapRotation, NoTurnKeepsTheCircleAndClearsTheRest) {
    const int nx = 20, ny = 12;
    Maps m = namedMaps(nx, ny);
    rotateMaps(m.I, m.E, nx, ny, rotationPivot(10, 6, nx, ny), 0);
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) {
            const int d2 = (i - 10) * (i - 10) + (j - 6) * (j - 6);
            const float want = d2 < 36 ? id(i, j) : 0.0f;
            if (d2 == 36) continue; // on the circle: taken from its own cell, which the copy left 0
            EXPECT_EQ(m.I[cell(i, j, ny)], want) << i << "," << j;
        }
    EXPECT_EQ(m.I[cell(16, 6, ny)], 0.0f); // on the circle
}

// A pivot without a circle (the window refuses to turn about it): every cell becomes 0, however far the
// pivot lies, with no distance outside the integers.
TEST(MapRotation, APivotWithoutACircleClearsTheMap) {
    const int nx = 20, ny = 12;
    for (const Pivot& p : {Pivot{-5, 6, 0}, Pivot{30, 6, 0}, Pivot{10, INT32_MAX, 0},
                           Pivot{INT32_MIN, INT32_MIN, 0}, Pivot{INT32_MAX, INT32_MAX, 0}}) {
        Maps m = namedMaps(nx, ny);
        rotateMaps(m.I, m.E, nx, ny, p, 30);
        EXPECT_EQ(std::count(m.I.begin(), m.I.end(), 0.0f), nx * ny) << p.xc << ", " << p.yc;
        EXPECT_EQ(std::count(m.E.begin(), m.E.end(), 0.0f), nx * ny) << p.xc << ", " << p.yc;
    }
}

TEST(MapScaling, IntensitiesAndErrorsScaleAndComeBack) {
    std::vector<float> I{1, -2, 3.5f}, E{0.5f, 1, 2};
    scaleMaps(I, E, 2);
    scaleMaps(I, E, 2);
    EXPECT_EQ(I, (std::vector<float>{4, -8, 14}));
    EXPECT_EQ(E, (std::vector<float>{2, 4, 8}));
    divideMaps(I, E, 4);
    EXPECT_EQ(I, (std::vector<float>{1, -2, 3.5f}));
    EXPECT_EQ(E, (std::vector<float>{0.5f, 1, 2}));
    // Errors stay positive whatever the sign of a factor.
    scaleMaps(I, E, -1);
    EXPECT_EQ(E, (std::vector<float>{0.5f, 1, 2}));
}

TEST(MapPanelBars, PositionsOfValues) {
    const struct {
        float value;
        int position;
        bool onBar;
    } cases[] = {
        {0.856f, 86, true}, {1, 100, true},     {0, 0, true},      {2, 200, true},
        {0.125f, 12, true}, {2.5f, 200, false}, {-0.2f, 0, false}, {1e30f, 200, false},
    };
    for (const auto& c : cases) {
        const BarSetting b = barSetting(c.value);
        EXPECT_EQ(b.position, c.position) << c.value;
        EXPECT_EQ(b.onBar, c.onBar) << c.value;
    }
    EXPECT_EQ(barValue(86), 0.86f);
    EXPECT_EQ(barValue(200), 2.0f);
}

// ---- The window on small maps

namespace {

class MapMenuTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        write("datv/MapIntensityType.txt", "I\r\n");
        write("datv/MapPalName.txt", "TK_13.pal\r\n");
        g.iOldProcess = 0;
        g.iDemo = 0;
        g.iHelpBeg = 0;
        form3 = &forms::form<Form3>();
        g.LComboSource = "MOKQ_(ORN)";
        load(2, 16, 16);
        g.Imin = 0;
        g.Imax = 2500;
        w = &forms::form<FMenuMap>();
        forms::clearMessages();
        historyBefore = readTextFile(g.histoPath);
    }

    // `files` data files of nx x ny cells named by their cell and file, laid out; the first file's beam
    // centre in the middle.
    void load(int files, int nx, int ny) {
        g.nx = nx;
        g.ny = ny;
        g.inxny = nx * ny;
        g.ndlu = files;
        for (int f = 1; f <= files; ++f) {
            g.C_fn(g.Nbc + f) = "/data/runs/sample_" + std::to_string(f) + ".dat";
            for (int i = 1; i <= nx; ++i)
                for (int j = 1; j <= ny; ++j) {
                    g.SampleInt(pixelIndex(i, j, f, nx, ny)) = value(f, i, j);
                    g.SampleErr(pixelIndex(i, j, f, nx, ny)) = 0.5f * value(f, i, j);
                }
        }
        g.Centre(g.Nbc + 1) = nx / 2.0f;
        g.Centre(g.Nbc + 21) = ny / 2.0f;
        g.mapW = static_cast<int16_t>(g.mapAreaW);
        g.mapH = static_cast<int16_t>(g.mapAreaH);
        g.mapIdx.redim(1, static_cast<long>(g.mapW) * g.mapH);
        MAPPOSI();
    }
    static float value(int f, int i, int j) { return static_cast<float>(100 * f + i + 16 * (j - 1)); }
    static std::vector<float> file(int f, bool errors = false) {
        const long n = static_cast<long>(g.nx) * g.ny, first = (f - 1) * n + 1;
        const auto& a = errors ? g.SampleErr : g.SampleInt;
        return {&a(first), &a(first) + n};
    }
    static std::vector<float> loaded(int f, float factor = 1, bool errors = false) {
        std::vector<float> v;
        for (int i = 1; i <= g.nx; ++i)
            for (int j = 1; j <= g.ny; ++j) v.push_back(value(f, i, j) * (errors ? 0.5f : 1.0f) * factor);
        return v;
    }

    // No cell of the first file's image painted in a colour: the map picture was cleared.
    bool mapIsBlank() const {
        const QImage& image = form3->pct.image();
        for (int i = 1; i <= g.nx; ++i)
            for (int j = 1; j <= g.ny; ++j) {
                const int x = static_cast<int>(g.ixPanel1(1) + g.tr(1, 1) + (i - 0.5) * g.tr(2, 1));
                const int y = static_cast<int>(g.iyPanel1(1) + g.tr(4, 1) + (g.ny - j + 0.5) * g.tr(6, 1));
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
            }
        return true;
    }
    std::string recorded() const { return readTextFile(g.histoPath).substr(historyBefore.size()); }
    std::string steps() const { return read("datv/store_seq.txt"); }
    void enter(forms::TextBox& box, const std::string& text) {
        box.Text(text);
        box.KeyPress(13);
    }

    Form3* form3 = nullptr;
    FMenuMap* w = nullptr;
    std::string historyBefore;
};

} // namespace

// "map OK" before any toggle writes the design caption of the unit button; the limits are written as
// numbers; after two clicks on the unit button the word is the toggle's.
TEST_F(MapMenuTest, MapOkAppendsTheEightFieldLine) {
    EXPECT_EQ(w->CMapOK_f(), FMenuMap::kMapDrawn);
    EXPECT_EQ(
        recorded(),
        "MAPparameters\r\nMOKQ_(ORN) I TK_13.pal 2500 0 Map_scales_off Map_unit:_cell Map_grid_off\r\n");
    EXPECT_NE(read("DebugFile.txt").find("In CMapOK_f   DRAWDATAtovirtualDC    ipc1x="), std::string::npos);

    w->CMapUnit.Click();
    EXPECT_EQ(w->CMapUnit.Caption(), "Map_Unit:_A-1");
    EXPECT_EQ(g.LCMapUnit, "Map_Unit:_A-1");
    w->CMapUnit.Click();
    w->CScalesMap.Click();
    w->CgridMap.Click();
    EXPECT_EQ(g.iscalesMap, 1);
    EXPECT_EQ(g.igridMap, 1);
    EXPECT_EQ(g.iMapUnit, 0);
    historyBefore = readTextFile(g.histoPath);
    EXPECT_EQ(w->CMapOK_f(), FMenuMap::kMapDrawn);
    EXPECT_EQ(recorded(),
              "MAPparameters\r\nMOKQ_(ORN) I TK_13.pal 2500 0 Map_scales_on Map_Unit:_cell Map_grid_on\r\n");
    // The map was laid out with the scales' margin.
    EXPECT_EQ(g.idcalxScalesMap, 60);
    EXPECT_EQ(g.ipc1x, g.ixPanel1(1));
}

// The boxes show the limits' shortest decimals; the record keeps the limits' significant digits, and the
// replay reads them back as they were.
TEST_F(MapMenuTest, LimitsAreRecordedWithTheirDigitsNotTheirDisplay) {
    g.Imax = 0.0042f;
    g.Imin = 0.0005f;
    ASSERT_EQ(w->CMapOK_f(), FMenuMap::kMapDrawn);
    EXPECT_EQ(form3->Tamax2.Text(), "0.0042");
    EXPECT_NE(recorded().find(" TK_13.pal 0.0042 0.0005 "), std::string::npos) << recorded();

    // The difference map: its limits, not the data's, and no "E6" display form.
    g.imodel = 3;
    g.Imax = 2e6f;
    g.ImodMax = 512.25f;
    g.ImodMin = -12.5f;
    const history::MapParametersRecord r = currentMapParameters();
    EXPECT_EQ(r.maximum, "512.25");
    EXPECT_EQ(r.minimum, "-12.5");
    g.imodel = 0;
    g.Imax = 12345678;
    EXPECT_EQ(currentMapParameters().maximum, "12345678");
    EXPECT_EQ(history::mapLimitOf(currentMapParameters().maximum), 12345678.0f);
}

// A replay applies the record, draws and records it again in the history of this start, as the user's
// OK did; the serial-run step is recorded once.
TEST_F(MapMenuTest, ReplayAppliesTheRecordAndRecordsItAgain) {
    g.iOldProcess = 1;
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    const std::string line = "MOKQ_(ORN) ln(I) TK_13.pal 1.25E+07 3 Map_scales_on Map_Unit:_A-1 grid_on";
    EXPECT_EQ(replayMapParametersRecord(line), FMenuMap::kMapDrawn);
    EXPECT_EQ(replayMapParametersRecord(line), FMenuMap::kMapDrawn);
    const std::string again = "MAPparameters\r\n" + g.LComboSource +
                              " ln(I) TK_13.pal 1.25E+07 3 Map_scales_on Map_Unit:_A-1 grid_on\r\n";
    EXPECT_EQ(recorded(), again + again);
    EXPECT_EQ(steps(), "MAPparameters\r\n");

    EXPECT_EQ(g.IntType, "ln(I)");
    EXPECT_EQ(form3->CIntType.Text(), "ln(I)");
    EXPECT_EQ(g.Imax, 12500000.0f);
    EXPECT_EQ(g.Imin, 3.0f);
    EXPECT_EQ(g.iscalesMap, 1);
    EXPECT_EQ(g.iMapUnit, 1);
    EXPECT_EQ(g.igridMap, 1); // the older grid word
    EXPECT_EQ(w->CgridMap.Caption(), "grid_on");
    EXPECT_EQ(g.LCMapUnit, "Map_Unit:_A-1");
    EXPECT_EQ(g.idcalxScalesMap, 60);
    EXPECT_FALSE(w->Visible());
    EXPECT_NE(read("DebugFile.txt").find("In STARTAFILE line MAPparameters -> call DrawMap"),
              std::string::npos);

    // Recorded while the difference map was shown, the limits are the difference map's: the replay gives
    // them back there, the data's limits stay, and the record written again is the one replayed.
    g.imodel = 3;
    const std::string difference = " ln(I) TK_13.pal 512.25 -12.5 Map_scales_on Map_Unit:_A-1 grid_on";
    const size_t before = recorded().size();
    EXPECT_EQ(replayMapParametersRecord("MOKQ_(ORN)" + difference), FMenuMap::kMapDrawn);
    EXPECT_EQ(g.ImodMax, 512.25f);
    EXPECT_EQ(g.ImodMin, -12.5f);
    EXPECT_EQ(g.Imax, 12500000.0f);
    EXPECT_EQ(g.Imin, 3.0f);
    EXPECT_EQ(recorded().substr(before), "MAPparameters\r\n" + g.LComboSource + difference + "\r\n");
    g.imodel = 0;

    // A short line changes nothing.
    EXPECT_EQ(replayMapParametersRecord("MOKQ_(ORN) I TK_13.pal 10 0 Map_scales_off Map_Unit:_cell"),
              FMenuMap::kMapFailed);
    EXPECT_EQ(g.IntType, "ln(I)");
    EXPECT_EQ(g.iscalesMap, 1);
}

// The palette a record names is loaded, not only named; one that cannot be read is said, and the
// palette in use stays.
TEST_F(MapMenuTest, PaletteOfARecordIsLoadedOrKept) {
    g.iOldProcess = 1;
    const int32_t colour = g.colorTable(100);
    EXPECT_EQ(
        replayMapParametersRecord("MOKQ_(ORN) I TK_25.pal 10 0 Map_scales_off Map_Unit:_cell Map_grid_off"),
        FMenuMap::kMapDrawn);
    EXPECT_EQ(g.PalNameshort, "TK_25.pal");
    EXPECT_EQ(form3->TPalName.Text(), "TK_25.pal");
    EXPECT_NE(g.colorTable(100), colour);
    EXPECT_TRUE(forms::shownMessages().empty());

    ASSERT_EQ(
        replayMapParametersRecord("MOKQ_(ORN) I TK_13.pal 10 0 Map_scales_off Map_Unit:_cell Map_grid_off"),
        FMenuMap::kMapDrawn);
    EXPECT_EQ(
        replayMapParametersRecord("MOKQ_(ORN) I nosuch.pal 10 0 Map_scales_off Map_Unit:_cell Map_grid_off"),
        FMenuMap::kMapDrawn);
    EXPECT_TRUE(wasShown("The palette  nosuch.pal  cannot be read: the palette  TK_13.pal  is kept"));
    EXPECT_EQ(g.PalNameshort, "TK_13.pal");
    EXPECT_EQ(form3->TPalName.Text(), "TK_13.pal");
    EXPECT_EQ(g.colorTable(100), colour);
    EXPECT_EQ(g.colorTable(1), 16777215);
}

// "map OK" records the serial-run step when the map was drawn, once in a row, and not when the drawing
// failed (a sector filter without its radii), which records no history line either.
TEST_F(MapMenuTest, MapOkRecordsTheSerialStepOnlyOnSuccess) {
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    g.imask = 3;
    for (int i = 0; i < 24; ++i) g.IXM(i) = 0;
    w->Show();
    w->CMapOK.Click();
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(steps(), "");
    EXPECT_EQ(recorded(), "");
    EXPECT_NE(read("DebugFile.txt").find("Error in CMapOK_f"), std::string::npos);

    g.imask = 0;
    w->CMapOK.Click();
    w->CMapOK.Click();
    EXPECT_EQ(steps(), "MAPparameters\r\n");
    EXPECT_EQ(g.lastSeqStep, "MAPparameters");
}

// A window made again after its close box shows the switches that are on; the others keep their
// design captions.
TEST_F(MapMenuTest, ReopenedWindowShowsTheSwitchesThatAreOn) {
    w->CScalesMap.Click();
    int cancel = 0;
    w->Form_QueryUnload(cancel, forms::vbFormControlMenu);
    forms::unload<FMenuMap>();
    forms::collectUnloaded();
    w = &forms::form<FMenuMap>();
    EXPECT_EQ(w->CScalesMap.Caption(), "Map_scales_on");
    EXPECT_EQ(w->CMapUnit.Caption(), "Map_unit:_cell");
    EXPECT_EQ(w->CgridMap.Caption(), "Map_grid_off");
    EXPECT_EQ(g.iscalesMap, 1);
}

TEST_F(MapMenuTest, TextOnTheGraphAndInitScales) {
    w->Show();
    w->MenuMapText.Text("run 7");
    w->MenuMapText.KeyPress('a');
    EXPECT_TRUE(w->Visible());
    w->MenuMapText.KeyPress(13);
    EXPECT_EQ(form3->DrawText.Text(), "run 7");
    EXPECT_TRUE(form3->DrawText.Visible());
    EXPECT_FALSE(w->Visible());

    g.sAutoScale = "no";
    w->CScales.Click();
    EXPECT_EQ(g.sAutoScale, "yes");
    EXPECT_EQ(form3->Tamax2.Text(), "2500");
}

// Bad file numbers and angles are refused before anything is touched; a good one turns that file about
// the first file's centre and leaves the other alone.
TEST_F(MapMenuTest, RotationChecksItsBoxesAndTurnsOneFile) {
    const std::vector<float> first = file(1), second = file(2);
    const struct {
        const char *number, *angle, *message;
    } refused[] = {
        {"0", "90", "The file number  0  is not a data file number from 1 to 2"},
        {"3", "90", "The file number  3  is not a data file number from 1 to 2"},
        {"1.5", "90", "The file number  1.5  is not a data file number from 1 to 2"},
        {"abc", "90", "The file number  abc  is not a data file number from 1 to 2"},
        {"", "90", "The file number    is not a data file number from 1 to 2"},
        {"1", "", "You must input an angle value in °"},
        {"1", "1.2.3", "This is not a number:  1.2.3"},
        {"1", "9x", "There is an invalid character:  x\n\r9x"},
    };
    for (const auto& c : refused) {
        forms::clearMessages();
        w->TrotNb.Text(c.number);
        w->TrotDeg.Text(c.angle);
        w->CrotMap.Click();
        EXPECT_TRUE(wasShown(c.message)) << c.number << " " << c.angle;
        EXPECT_EQ(file(1), first) << c.number << " " << c.angle;
        EXPECT_EQ(file(2), second) << c.number << " " << c.angle;
    }

    forms::clearMessages();
    w->TrotNb.Text("2");
    w->TrotDeg.Text("90");
    w->CrotMap.Click();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(file(1), first);
    // About (8, 8) with a radius of 8: the cell right of the centre takes the one below it.
    EXPECT_EQ(g.SampleInt(pixelIndex(9, 8, 2, 16, 16)), value(2, 8, 7));
    EXPECT_EQ(g.SampleErr(pixelIndex(9, 8, 2, 16, 16)), 0.5f * value(2, 8, 7));
    EXPECT_EQ(g.SampleInt(pixelIndex(1, 1, 2, 16, 16)), 0.0f);
    // No filter was applied yet: the map is drawn again, no filter is applied or recorded for it.
    EXPECT_FALSE(forms::isLoaded<FFilter>());
    EXPECT_EQ(recorded(), "");
    EXPECT_FALSE(mapIsBlank());

    // A centre on the detector's edge has no circle: refused, nothing cleared.
    g.Centre(g.Nbc + 1) = 0;
    const std::vector<float> turned = file(2);
    w->CrotMap.Click();
    EXPECT_FALSE(forms::shownMessages().empty());
    EXPECT_EQ(file(2), turned);
}

// The first file's beam centre on or beyond the detector's edge, on any side, at a corner, far off or not a
// number: there is no circle to turn in. The turn is refused with its message, both files keep every cell
// and the map stays drawn.
TEST_F(MapMenuTest, ACentreOffTheDetectorIsRefusedOnEverySideAndTheMapKept) {
    const float nan = std::nanf("");
    const struct {
        float x, y;
    } centres[] = {
        // 16 x 16 cells: the edges at 0 and 16.
        {-0.5f, 8},     {0, 8},           {16, 8},    {200, 8},    {8, 0},     {8, -5},
        {8, 16},        {8, 300},         {0, 0},     {-5, -5},    {200, 300}, {-5, 300},
        {200, -5},      {16, 16},         {1e30f, 8}, {-3e38f, 8}, {8, 1e30f}, {8, -3e38f},
        {3e38f, 3e38f}, {-3e38f, -3e38f}, {nan, 8},   {8, nan},
    };
    const std::string refused =
        "The beam centre of the first data file lies on or beyond the detector's edge:\n\r"
        "there is no circle to rotate the file in";
    for (const auto& c : centres)
        for (const char* number : {"1", "2"}) {
            load(2, 16, 16);
            ASSERT_EQ(DRAWMAP(), 0);
            ASSERT_FALSE(mapIsBlank());
            const std::vector<float> first = file(1), second = file(2), firstErrors = file(1, true);
            forms::clearMessages();
            g.Centre(g.Nbc + 1) = c.x;
            g.Centre(g.Nbc + 21) = c.y;
            w->TrotNb.Text(number);
            w->TrotDeg.Text("30");
            w->CrotMap.Click();
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{refused}) << c.x << ", " << c.y;
            EXPECT_EQ(file(1), first) << c.x << ", " << c.y;
            EXPECT_EQ(file(1, true), firstErrors) << c.x << ", " << c.y;
            EXPECT_EQ(file(2), second) << c.x << ", " << c.y;
            EXPECT_FALSE(mapIsBlank()) << c.x << ", " << c.y;
        }
}

// ---- The panel

// Enter in the first row in "Transmissions" mode: the box and the transmission end rounded to the bar,
// the data-input box keeps the typed text.
TEST_F(MapMenuTest, TypedTransmissionIsRoundedToTheBar) {
    forms::form<FEnterData>();
    g.Trans(g.Nbc + 1) = 0.94f;
    g.Trans(1) = 0.83f;
    g.MenuMapMode = "Transmissions";
    w->fillPanel();
    EXPECT_EQ(w->LTsample.Caption(), "Sample transmission");
    EXPECT_EQ(w->LTref.Caption(), "Sample background");
    EXPECT_EQ(w->Tscroll_sample.Value(), 94);

    enter(w->TTsample, "0.856");
    EXPECT_EQ(w->TTsample.Text(), "0.86");
    EXPECT_EQ(g.Trans(g.Nbc + 1), 0.86f);
    EXPECT_EQ(w->Tscroll_sample.Value(), 86);
    EXPECT_EQ(forms::form<FEnterData>().TData1[0].Text(), "0.856");

    // Off the bar: the bar goes to its end, the value stays.
    enter(w->TTref, "-0.2");
    EXPECT_EQ(g.Trans(1), -0.2f);
    EXPECT_EQ(w->TTref.Text(), "-0.2");
    EXPECT_EQ(w->Tscroll_ref.Value(), 0);
    // The user's bar sets the value.
    w->Tscroll_ref.Value(57);
    EXPECT_EQ(g.Trans(1), 0.57f);
    EXPECT_EQ(w->TTref.Text(), "0.57");
    // A text that is no number is refused; the value stays and shows again.
    enter(w->TTref, "0,5");
    EXPECT_TRUE(wasShown("There is an invalid character:  ,\n\r0,5"));
    EXPECT_EQ(g.Trans(1), 0.57f);
    EXPECT_EQ(w->TTref.Text(), "0.57");
}

TEST_F(MapMenuTest, ModeSwitchAndMenuPresets) {
    g.MenuMapMode = "Transmissions";
    g.Trans(g.Nbc + 1) = 0.5f;
    g.MapScale(2) = 1.5f;
    w->fillPanel();
    w->CtransScale.Click();
    EXPECT_EQ(g.MenuMapMode, "Scales");
    EXPECT_TRUE(w->CrestoreScales.Visible());
    EXPECT_EQ(w->LTbackgr.Caption(), "Sample 4");
    EXPECT_EQ(w->TTsample.Text(), "1");
    EXPECT_EQ(w->Tscroll_sample.Value(), 100);
    EXPECT_EQ(w->TTref.Text(), "1.5");
    EXPECT_EQ(w->Tscroll_ref.Value(), 150);

    // "Menu" in "Scales" mode starts again from factors of 1.
    g.MapScale(2) = 1.5f;
    form3->CMenuMap.Click();
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(g.MapScale(2), 1.0f);
    EXPECT_EQ(w->TTref.Text(), "1");
    EXPECT_EQ(w->Tscroll_ref.Value(), 100);

    w->CtransScale.Click();
    EXPECT_FALSE(w->CrestoreScales.Visible());
    g.Trans(2) = 0.523f;
    form3->CMenuMap.Click();
    EXPECT_EQ(w->TTcalibr.Text(), "0.523");
    w->CtransCancel.Click();
    EXPECT_FALSE(w->Visible());
}

// Factor 2 applied twice to the first file: its intensities and errors times 4, the total 4; restore
// divides them out. The other file is not touched.
TEST_F(MapMenuTest, FactorsApplyToIntensitiesAndErrorsAndRestoreUndoesThem) {
    g.MenuMapMode = "Scales";
    w->fillPanel();
    for (int pass = 0; pass < 2; ++pass) {
        enter(w->TTsample, "2");
        w->CtransOK.Click();
        EXPECT_EQ(g.MapScale(1), 1.0f);
        EXPECT_EQ(w->TTsample.Text(), "2");
    }
    EXPECT_EQ(file(1), loaded(1, 4));
    EXPECT_EQ(file(1, true), loaded(1, 4, true));
    EXPECT_EQ(file(2), loaded(2));
    EXPECT_EQ(g.MapScaleDone(1), 4.0f);
    EXPECT_EQ(g.MapScaleDone(2), 1.0f);
    EXPECT_FALSE(mapIsBlank()); // no filter yet: the map alone is drawn again
    EXPECT_NE(read("DebugFile.txt").find("Scales change  Scale1=2  Scale2=1  Scale3=1  Scale4=1"),
              std::string::npos);

    w->CrestoreScales.Click();
    EXPECT_EQ(file(1), loaded(1));
    EXPECT_EQ(file(1, true), loaded(1, 1, true));
    EXPECT_EQ(g.MapScaleDone(1), 1.0f);
}

// With three files loaded, a factor in "Sample 4" scales nothing and so enters no total; factors of 0
// (typed or from the bar) are refused and nothing is applied.
TEST_F(MapMenuTest, FactorsOfFilesNotLoadedAndFactorsNotAboveZero) {
    load(3, 16, 16);
    g.MenuMapMode = "Scales";
    w->fillPanel();
    enter(w->TTbackgr, "3");
    EXPECT_EQ(g.MapScale(4), 3.0f); // taken, waiting for OK
    w->CtransOK.Click();
    for (int f = 1; f <= 3; ++f) EXPECT_EQ(file(f), loaded(f)) << f;
    EXPECT_EQ(g.MapScaleDone(4), 1.0f);
    w->CrestoreScales.Click();
    for (int f = 1; f <= 3; ++f) EXPECT_EQ(file(f), loaded(f)) << f;

    forms::clearMessages();
    enter(w->TTsample, "0");
    EXPECT_TRUE(wasShown("A scale factor must be greater than 0"));
    EXPECT_EQ(g.MapScale(1), 1.0f);
    EXPECT_EQ(w->TTsample.Text(), "1");

    // The bar goes down to 0; OK refuses it and applies none of the four.
    enter(w->TTref, "2");
    w->Tscroll_sample.Value(0);
    EXPECT_EQ(w->TTsample.Text(), "0");
    forms::clearMessages();
    w->CtransOK.Click();
    EXPECT_TRUE(wasShown("A scale factor must be greater than 0: Sample 1 holds 0"));
    EXPECT_EQ(file(1), loaded(1));
    EXPECT_EQ(file(2), loaded(2));
    EXPECT_EQ(g.MapScaleDone(2), 1.0f);
}

// ---- On the sample set, as the README's walk-through reads it

namespace {
class MapMenuOnTheSampleTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::clearMessages();
    }
};
} // namespace

// A scaled file read again through the transmission panel carries no factor any more: the total goes
// back to 1, and the new transmission reaches the data input.
TEST_F(MapMenuOnTheSampleTest, TransmissionOkReadsAfreshAndForgetsTheFactors) {
    ASSERT_EQ(g.ndlu, 1);
    FMenuMap& w = forms::form<FMenuMap>();
    g.MenuMapMode = "Scales";
    w.fillPanel();
    const float before = g.SampleInt(pixelIndex(70, 64, 1));
    ASSERT_NE(before, 0);
    w.TTsample.Text("2");
    w.TTsample.KeyPress(13);
    w.CtransOK.Click();
    EXPECT_EQ(g.SampleInt(pixelIndex(70, 64, 1)), 2 * before);
    EXPECT_EQ(g.MapScaleDone(1), 2.0f);

    // A factor left waiting is no factor applied.
    w.TTsample.Text("3");
    w.TTsample.KeyPress(13);
    w.CtransScale.Click();
    ASSERT_EQ(g.MenuMapMode, "Transmissions");
    w.TTsample.Text("0.5");
    w.TTsample.KeyPress(13);
    w.CtransOK.Click();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(g.MapScaleDone(1), 1.0f);
    EXPECT_EQ(f->TData1[0].Text(), "0.5");
    EXPECT_EQ(g.Trans(g.Nbc + 1), 0.5f);
    EXPECT_NE(read("DebugFile.txt").find("Transmissions change  T1="), std::string::npos);
    // The same map as the data input gives for that transmission (its reading shows the file's own).
    const float panel = g.SampleInt(pixelIndex(70, 64, 1));
    EXPECT_NE(panel, before);
    f->CReadFiles_Click();
    f->TData1[0].Text("0.5");
    f->EnterDataOK_Click();
    EXPECT_EQ(g.SampleInt(pixelIndex(70, 64, 1)), panel);
}

// A data set that cannot be read again leaves the input as it was: nothing validated or recorded.
TEST_F(MapMenuOnTheSampleTest, TransmissionOkStopsWhenTheFilesCannotBeRead) {
    FMenuMap& w = forms::form<FMenuMap>();
    g.MenuMapMode = "Transmissions";
    w.fillPanel();
    const std::string history = readTextFile(g.histoPath);
    g.C_fn(g.Nbc + 1) = path("sample/gone.dat");
    w.TTsample.Text("0.5");
    w.CtransOK.Click();
    EXPECT_EQ(g.lsuccess, 11);
    EXPECT_EQ(readTextFile(g.histoPath), history);
    EXPECT_EQ(f->TData1[0].Text(), "0.83");
}

// A scale applied, then the data shown again as read and corrected (a new data-input OK, a new ratio in
// the file table): the factor went with the maps it was applied to, so the label shows none and
// "restore  scales" leaves the fresh data as they are, bit for bit.
TEST_F(MapMenuOnTheSampleTest, AScaleIsForgottenWithTheMapsItWasAppliedTo) {
    const long n = static_cast<long>(g.nx) * g.ny;
    auto maps = [n] { return std::vector<float>(&g.SampleInt(1), &g.SampleInt(1) + n); };
    const std::vector<float> corrected = maps();
    Form3& workspace = forms::form<Form3>();
    const std::function<void()> showAgain[] = {
        [&] { f->EnterDataOK_Click(); },
        [&] {
            workspace.TWC1_14[0].Text(plainText(g.angsolr(1)));
            int key = 13;
            workspace.TWC1_14_KeyPress(0, key);
        },
    };
    for (size_t path = 0; path < std::size(showAgain); ++path) {
        SCOPED_TRACE(path);
        FMenuMap& w = forms::form<FMenuMap>();
        g.MenuMapMode = "Scales";
        w.fillPanel();
        w.TTsample.Text("2");
        w.TTsample.KeyPress(13);
        w.CtransOK.Click();
        ASSERT_EQ(g.MapScaleDone(1), 2.0f);
        ASSERT_NE(maps(), corrected);

        const std::vector<gdi::TextRecord>& texts = gdi::textLog(workspace.pct.hDC());
        const size_t before = texts.size();
        showAgain[path]();
        EXPECT_EQ(maps(), corrected);
        EXPECT_EQ(g.MapScaleDone(1), 1.0f);
        ASSERT_GT(texts.size(), before);
        for (size_t i = before; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].text.find("scale="), std::string::npos) << texts[i].text;

        w.CrestoreScales.Click();
        EXPECT_EQ(maps(), corrected);
    }
}
