/*
 * Loads the workspace window on screens of different sizes and resolutions and from different
 * program states, then compares its controls, the shared state in g, the debug log and the drawn
 * pixels with expected values. A test calls start(), which prepares the start panel and the two
 * datv files, then sets the fields of g it depends on, and only then load(), because the window
 * takes its layout and contents from them while loading. Tests with several cases unload between
 * them so that the next load() runs again. The last tests look at the drawing surfaces, at what
 * unloading releases and at the empty results panel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/form1.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

// Compared whole, line ends "\n\r" and leading blanks included, with the shown message, and
// searched for in the debug file.
const std::string kEmptyPaletteMessage = "Beware: in datv directory MapPalname.txt file was empty.\n\r"
                                         " It should include a palette name as TK_13.pal or another valid "
                                         "name.\n\r Acquit this message to go on.\n\r";

// The expected place of one control, in the units of whatever holds it. A negative width or height
// means that size is not checked.
struct Box {
    const char* name;
    const forms::Control* control;
    double left, top, width, height;
};

// Compares with a tolerance of 0.01 because some places are fractions, such as the width 140 / 3.
// The trace names the control, since the four checks are the same lines for each box.
void expectPlaces(const std::vector<Box>& boxes) {
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        EXPECT_NEAR(b.control->Left(), b.left, 0.01);
        EXPECT_NEAR(b.control->Top(), b.top, 0.01);
        if (b.width >= 0) {
            EXPECT_NEAR(b.control->Width(), b.width, 0.01);
        }
        if (b.height >= 0) {
            EXPECT_NEAR(b.control->Height(), b.height, 0.01);
        }
    }
}

// Forms colours keep red in the low byte and blue in the third, while QRgb has red above green and
// blue. For example 0x0000C0 becomes qRgb(192, 0, 0).
QRgb rgbOf(int32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

class Form3Test : public WindowsTest {
protected:
    // The start panel on the screen in force, then the last intensity type and palette choice.
    void start(const char* type = "I", const char* palette = "TK_13.pal,2,0") {
        // The start panel comes first and the messages are cleared last, so a test sees only the
        // messages of loading Form3.
        forms::form<Form1>();
        // A null argument leaves the file as it is; an empty string still writes a line, holding
        // nothing but its line end.
        if (type) write("datv/MapIntensityType.txt", std::string(type) + "\r\n");
        if (palette) write("datv/MapPalName.txt", std::string(palette) + "\r\n");
        forms::clearMessages();
    }
    static Form3& load() { return forms::form<Form3>(); }
    // Both calls belong together: a test that changes g and calls load() again relies on the
    // earlier window being gone, so that the load code runs anew.
    static void unload() {
        forms::unload<Form3>();
        forms::collectUnloaded();
    }
};

TEST_F(Form3Test, LayoutAt96DpiOnAFullHeightScreen) {
    start();
    Form3& w = load();
    // Every number below is for scale 1, so a wrong scale stops the test here instead of failing
    // each place in turn.
    ASSERT_FLOAT_EQ(g.form3ratio, 1.0f);
    ASSERT_FLOAT_EQ(g.screenratio, 0.8f);

    EXPECT_EQ(w.Width(), 23750);
    EXPECT_EQ(w.Height(), 13500);
    // At 15 twips per pixel, 23750 / 15 = 1583.3 gives 1583 pixels and 13500 / 15 gives 900.
    EXPECT_EQ(w.widget()->size(), QSize(1583, 900));
    EXPECT_TRUE(w.widget()->isVisible());
    // Window and pct in pixels, frames in twips.
    expectPlaces({
        {"Graph", &w.Graph, 10, 220, 690, 630},
        {"FramePct(3)", &w.FramePct[3], 710, 220, 810, 630},
        // Clear of the file table: its last column ends at 575.
        {"ModelDescriptor", &w.ModelDescriptor, 578, 3, 3942, 217},
        {"pct", &w.pct, 238, 250, 11750, 9000},
        {"PGraph", &w.PGraph, 238, 250, 10088, 9000},
        {"Frame2", &w.Frame2, 670, 130, 107, 420},
        {"Fmax", &w.Fmax, 637, 70, 140, 60},
        {"CIntType", &w.CIntType, 637, 10, 140, -1},
        {"CD_Palette", &w.CD_Palette, 637, 40, 140 / 3.0, 24},
        {"TPalName", &w.TPalName, 637 + 140 / 3.0 + 2, 40, 93, 24},
        {"Tamin", &w.Tamin, 637, 560, 140, 24},
        {"CMenuMap", &w.CMenuMap, 10000, -20, -1, -1},
        {"Tamax2", &w.Tamax2, 120, 200, 1000, 200},
        {"LXmax", &w.LXmax, 120, 480, 700, 200},
        {"LYMax", &w.LYMax, 840, 480, 700, 200},
        // The sketch's box holds its 200 pixels and the frame the box.
        {"Real_space", &w.Real_space, 11000, 120, 3130, 3000},
        {"Pct_RS", &w.Pct_RS, 50, 200, 3030, 2700},
    });
    // The inner scale is in pixels although the size is in twips: 11750 / 15 = 783.33 for pct, and
    // 10088 / 15 = 672.53 for PGraph.
    EXPECT_NEAR(w.pct.ScaleWidth(), 783.33, 0.01);
    EXPECT_NEAR(w.pct.ScaleHeight(), 600, 0.01);
    EXPECT_NEAR(w.PGraph.ScaleWidth(), 672.53, 0.01);
    EXPECT_EQ(w.Tamax2.FontName(), "MS Sans Serif");
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{&w.LXmax, &w.LYMax, &w.Tamin})
        EXPECT_EQ(c->FontName(), "Arial");

    // The colour bar stands between the maximum frame and the minimum box, left of the actions.
    EXPECT_EQ(g.xbar, 638);
    // The bar keeps ten pixels from its neighbours: Fmax ends at 70 + 60 = 130 and the bar starts
    // at 140; it ends at 140 + 410 = 550 and Tamin starts at 560.
    EXPECT_EQ(g.ybar, 140);
    EXPECT_EQ(g.wbar, 10);
    EXPECT_EQ(g.hbar, 410);
    EXPECT_LT(g.xbar + g.wbar, w.Frame2.Left());
}

TEST_F(Form3Test, SmallerScreensShrinkEverySizeByTheWindowScale) {
    // Both sides are 0.9 of the 1920 by 1080 pixels at which the scale is 1.
    forms::setScreen({15, 15, 1728 * 15, 972 * 15}); // form3ratio 0.9
    start();
    Form3& w = load();
    ASSERT_FLOAT_EQ(g.form3ratio, 0.9f);

    EXPECT_EQ(w.Width(), 21375);
    EXPECT_EQ(w.Height(), 12150);
    // Scaled places are whole numbers, as 24 * 0.9 = 21.6 giving 22. Gaps need not scale:
    // FramePct(3) still stands 10 to the right of Graph, at 9 + 621 + 10 = 640.
    expectPlaces({
        {"Graph", &w.Graph, 9, 198, 621, 567},
        {"FramePct(3)", &w.FramePct[3], 640, 198, 729, 567},
        {"ModelDescriptor", &w.ModelDescriptor, 527, 3, 3842, 195},
        {"pct", &w.pct, 214, 225, 10575, 8100},
        {"Frame2", &w.Frame2, 603, 117, 96, 378},
        {"Fmax", &w.Fmax, 573, 63, 126, 54},
        {"CIntType", &w.CIntType, 573, 9, 126, -1}, // M = R(63 - 81) = -18
        {"Tamin", &w.Tamin, 573, 504, 126, 22},
        {"CMenuMap", &w.CMenuMap, 9000, -18, -1, -1},
    });
}

// At 120 dpi the twips of the "/ s" kind are larger: the same pixels, the font rounded to the even 8.
TEST_F(Form3Test, ActionsColumnAtBothScreenResolutions) {
    // H is the row height, W the full width, Wfit the width of the buttons that share their row,
    // Y0 the top of the first row and P the distance between rows, all in twips. The second screen
    // has 12 twips per pixel instead of 15, so each is 0.8 of the first, rounded: 1438 gives 1150
    // and 412 gives 330.
    struct Case {
        forms::ScreenMetrics screen;
        int H, W, Wfit, Y0, P, font;
    } cases[] = {
        {{15, 15, 1920 * 15, 1080 * 15}, 362, 1438, 1078, 1500, 412, 11},
        {{12, 12, 2560 * 12, 1440 * 12}, 290, 1150, 862, 1200, 330, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.twipsPerPixelX);
        forms::setScreen(c.screen);
        start();
        Form3& w = load();
        ASSERT_FLOAT_EQ(g.form3ratio, 1.0f);

        struct Row {
            const forms::Control* control;
            double top, width;
        };
        const double Y0 = c.Y0, P = c.P, W = c.W;
        // For the first screen this is 1078 / 2.7 + 20 = 419.26 twips, kept as a fraction, hence
        // the comparison by tolerance below.
        const double fit2 = c.Wfit / 2.7 + 20;
        // Row k has its top at Y0 + k * P, so on the first screen the quit row is at 1500 + 10 *
        // 412 = 5620. Controls that share a row, such as CotherFile and TotherFile, share its top.
        const Row rows[] = {{&w.Cstorefile, Y0, W},
                            {&w.Cfit, Y0 + P, double(c.Wfit)},
                            {&w.CFit2, Y0 + P, fit2},
                            {&w.CHole, Y0 + 2 * P, double(c.Wfit)},
                            {&w.Chole2, Y0 + 2 * P, fit2},
                            {&w.Cnext, Y0 + 3 * P, W},
                            {&w.Cprevious, Y0 + 4 * P, W},
                            {&w.CotherFile, Y0 + 5 * P, W},
                            {&w.TotherFile, Y0 + 5 * P, W},
                            {&w.CmodDat, Y0 + 6 * P, W},
                            {&w.Bimage, Y0 + 7 * P, W},
                            {&w.Cclear, Y0 + 8 * P, W},
                            {&w.Cseq, Y0 + 9 * P, W},
                            {&w.CmdQuit, Y0 + 10 * P, W},
                            {&w.CmdQuit_end, Y0 + 10 * P, 255}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.control->Name());
            EXPECT_NEAR(r.control->Top(), r.top, 1e-9);
            EXPECT_NEAR(r.control->Width(), r.width, 1e-9);
            EXPECT_EQ(r.control->Height(), c.H);
            // The small quit button keeps its own font of 8.25 on both screens, checked below.
            if (r.control != &w.CmdQuit_end) {
                EXPECT_EQ(r.control->FontSize(), c.font);
            }
        }
        // The second button starts 100 twips before 50 + Wfit, at 1028 on the first screen.
        EXPECT_EQ(w.CFit2.Left(), 50 + c.Wfit - 100);
        EXPECT_EQ(w.Chole2.Left(), w.CFit2.Left());
        // Its right edge falls at 50 + W, whatever the resolution.
        EXPECT_EQ(w.CmdQuit_end.Left(), 50 + W - 255);
        EXPECT_EQ(w.CmdQuit_end.FontSize(), 8.25);
        // "store group" inside the frame's border like the others; the suffix label and box on its row.
        EXPECT_EQ(w.Cxystorg.Left(), 50);
        EXPECT_EQ(w.LStorgSuffixa.Top(), w.Cxystorg.Top());
        EXPECT_EQ(w.TStorgSuffixa.Left(), 50 + w.LStorgSuffixa.Width());
        // About 24 pixels high on both screens.
        EXPECT_EQ(w.CmdQuit.widget()->height(), 24);

        EXPECT_EQ(w.CHole.BackColor(), w.Cfit.BackColor());
        EXPECT_EQ(w.Chole2.BackColor(), w.Cfit.BackColor());
        EXPECT_EQ(w.CmdQuit_end.BackColor(), forms::RGB(192, 0, 0));
        for (const forms::Control* hidden : std::initializer_list<const forms::Control*>{
                 &w.Cxystorg, &w.LStorgSuffixa, &w.TStorgSuffixa, &w.Cfit, &w.CFit2, &w.TotherFile, &w.Cseq})
            EXPECT_FALSE(hidden->Visible()) << hidden->Name();
        for (const forms::Control* shown : std::initializer_list<const forms::Control*>{
                 &w.Bfilter, &w.Cstorefile, &w.CHole, &w.Chole2, &w.CotherFile, &w.CmodDat, &w.Bimage,
                 &w.Cclear, &w.CmdQuit, &w.CmdQuit_end})
            EXPECT_TRUE(shown->Visible()) << shown->Name();
        unload();
        // The next pass sets another screen, so the start panel has to go too; start() then asks
        // for it under the new metrics.
        forms::unloadAll();
        forms::collectUnloaded();
    }
}

TEST_F(Form3Test, LoadStateDependsOnSourceAndModel) {
    start();
    struct SourceCase {
        int16_t idsource;
        bool browses;
    } sources[] = {{1, true},  {3, true}, {4, false},  {5, false}, {6, true},
                   {7, false}, {8, true}, {14, false}, {15, true}};
    for (const SourceCase& c : sources) {
        // The source must be set before load(), because the visibility of the two browse buttons
        // is settled there.
        g.idsource = c.idsource;
        Form3& w = load();
        EXPECT_EQ(w.Cnext.Visible(), c.browses) << c.idsource;
        EXPECT_EQ(w.Cprevious.Visible(), c.browses) << c.idsource;
        unload();
    }

    struct BackCase {
        int16_t ibacksub, MP;
        bool shown;
    } backs[] = {{1, 0, false}, {1, 3, true}, {0, 3, false}};
    // The label needs both a background subtraction and a model: either value at zero keeps it
    // hidden.
    for (const BackCase& c : backs) {
        g.ibacksub = c.ibacksub;
        g.MP = c.MP;
        EXPECT_EQ(load().Lbacksub.Visible(), c.shown) << c.ibacksub << " " << c.MP;
        unload();
    }
}

// The palette name is the text before the first comma, so "grey.pal,3,1" gives grey.pal. A missing
// file, an empty one, a blank line or an empty first item falls back to TK_13.pal with the
// message.
TEST_F(Form3Test, FreshStartTakesTheLastIntensityTypeAndPalette) {
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        std::string palette;
        bool message;
    } cases[] = {
        {"named", "grey.pal,3,1", "grey.pal", false}, {"missing", nullptr, "TK_13.pal", true},
        {"empty file", "", "TK_13.pal", true},        {"blank line", "   ", "TK_13.pal", true},
        {"empty item", ",3,1", "TK_13.pal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The null palette makes start() write no palette file; the lines below write or remove it
        // for the case.
        start("ln(I)", nullptr);
        if (c.file)
            write("datv/MapPalName.txt", std::string(c.file) + (*c.file ? "\r\n" : ""));
        else
            std::filesystem::remove(path("datv/MapPalName.txt"));
        Form3& w = load();

        EXPECT_EQ(g.IntType, "ln(I)");
        EXPECT_EQ(w.CIntType.Text(), "ln(I)");
        EXPECT_EQ(g.PalNameshort, c.palette);
        EXPECT_EQ(w.TPalName.Text(), c.palette);
        EXPECT_EQ(g.PalNamefull, dir + "PALETTES/" + c.palette);
        EXPECT_EQ(forms::shownMessages(),
                  c.message ? std::vector<std::string>{kEmptyPaletteMessage} : std::vector<std::string>{});
        EXPECT_EQ(read("DebugFile.txt").find(kEmptyPaletteMessage) != std::string::npos, c.message);
        unload();
        forms::unloadAll();
        forms::collectUnloaded();
        // The test framework calls SetUp once per test, so it is called by hand for the next case,
        // after all windows are gone.
        SetUp();
    }
}

TEST_F(Form3Test, ReplayAndDemonstrationReadNeitherFile) {
    // Each flag is tried alone, since either one is enough to keep the files from being read.
    for (int run : {0, 1}) {
        SCOPED_TRACE(run);
        start("I", ""); // an empty name would give the message in a fresh run
        if (run == 0)
            g.iOldProcess = 1;
        else
            g.iDemo = 1;
        // Set after start() and before load(), and different from the "I" in the file, so that
        // reading the file would show.
        g.IntType = "sqrt(I)";
        g.PalNameshort = "grey.pal";
        Form3& w = load();

        EXPECT_EQ(w.CIntType.Text(), "sqrt(I)");
        EXPECT_EQ(g.IntType, "sqrt(I)");
        EXPECT_EQ(w.TPalName.Text(), "grey.pal");
        EXPECT_EQ(g.PalNamefull, dir + "PALETTES/grey.pal");
        EXPECT_TRUE(forms::shownMessages().empty());
        EXPECT_EQ(read("DebugFile.txt").find("Form3 point 7"), std::string::npos);
        unload();
        forms::unloadAll();
        forms::collectUnloaded();
        SetUp();
    }
}

TEST_F(Form3Test, LoadPaintsTheColourBarAndMakesTheSurfaces) {
    start();
    // A data file in the table, for the picture.
    g.ndlu = 1;
    g.idsource = 1;
    g.C_fn(5) = "/data/runs/F0012.dat";
    // Item k of file 5 is at k * 25 + 5, counted from 1: the last one set here, item 7, is element
    // 180.
    g.C_Cartit(0 * 25 + 5) = "F0012.dat";
    g.C_Cartit(1 * 25 + 5) = "PAXY 2018";
    g.C_Cartit(2 * 25 + 5) = "silica 20 nm";
    g.C_Cartit(4 * 25 + 5) = "15-Mar-18";
    g.C_Cartit(5 * 25 + 5) = "09:07";
    g.C_Cartit(7 * 25 + 5) = "3600";
    g.Monit(5) = 1000000;
    g.C_Wav(5) = "6";
    g.C_Dist(5) = "2";
    // The centre values lie 20 apart instead: 5, 25 and 45 all belong to file 5.
    g.C_Centre(5) = "64.5";
    g.C_Centre(25) = "63.2";
    g.C_Centre(45) = "4";
    g.Ecell = 0.5f;
    g.Imax = 1234.5f;
    g.Imin = 0;
    g.dataav = 12.25f;
    Form3& w = load();

    EXPECT_EQ(w.CIntType.ListCount(), 5);
    const std::vector<std::string> types = {"I", "ln(I)", "sqrt(I)", "ln(ln((I))", "sqrt(sqrt((I))"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.CIntType.List(i), types[i]);
    EXPECT_EQ(w.CIntType.Text(), "I");
    EXPECT_EQ(w.TPalName.Text(), "TK_13.pal");

    EXPECT_EQ(g.ncol, 256);
    EXPECT_EQ(g.ncolbar, 226);
    EXPECT_EQ(g.ncolmap, 226.0f);
    EXPECT_EQ(g.ncolMid, 120.0f);
    EXPECT_EQ(g.maxIndex, 240.0f);

    EXPECT_EQ(g.picMap, &w.pct);
    EXPECT_EQ(g.picGraph, &w.PGraph);
    ASSERT_TRUE(g.vdcMap0);
    EXPECT_EQ(g.vdcMap0->Width(), 630);
    EXPECT_EQ(g.vdcMap0->height(), 570);
    EXPECT_EQ(g.vdcMap0->PenColor(), 255);
    EXPECT_EQ(g.vdcMap0->BrushColor(), 255);
    EXPECT_EQ(g.vdcMap0->BackMode(), 1);

    // The bar in pct: its top and bottom rows in their palette colours, white around it.
    const QImage& image = w.pct.image();
    // barIndex counts from 1 at the top row and goes through colorTable to a colour. The bar's
    // last pixel is column 638 + 10 - 1 = 647, row 140 + 410 - 1 = 549.
    EXPECT_EQ(image.pixel(g.xbar, g.ybar), rgbOf(g.colorTable(g.barIndex(1))));
    EXPECT_EQ(image.pixel(g.xbar + g.wbar - 1, g.ybar + g.hbar - 1),
              rgbOf(g.colorTable(g.barIndex(g.barIndex.size()))));
    // Different ends show that the bar runs through the palette; with one index throughout, both
    // pixel checks above could still pass.
    EXPECT_NE(g.barIndex(1), g.barIndex(g.hbar));
    EXPECT_EQ(image.pixel(g.xbar - 1, g.ybar), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(300, 300), qRgb(255, 255, 255)); // no map yet

    // The real-space sketch starts in palette colour 1.
    ASSERT_TRUE(g.vdcRS);
    EXPECT_EQ(g.nRSbuf, 360000);
    ASSERT_EQ(g.RSbuf.size(), 360000);
    // Counting first gives one failure with a total instead of one for each wrong element. The
    // first 40000 elements hold 1 and the other 320000 hold 0.
    long ones = 0, zeros = 0;
    for (long i = 1; i <= 40000; ++i) ones += g.RSbuf(i) == 1;
    for (long i = 40001; i <= 360000; ++i) zeros += g.RSbuf(i) == 0;
    EXPECT_EQ(ones, 40000);
    EXPECT_EQ(zeros, 320000);

    // The debug lines, in their order.
    const std::string log = read("DebugFile.txt");
    // Starting here skips what the start panel logged. If this text is missing, at is npos, the
    // next search finds nothing and the first assertion stops the test.
    size_t at = log.find("Ends loading form1");
    for (const char* line :
         {"  \r\n", "  Form3\r\n", "  pct.height=9000.00\r\n", "  pct.Width=11750\r\n",
          "  PGraph.Width=10088\r\n", "Form3 point 1", "Form3 point 2", "Form3 point 3", "Form3 point 4",
          "Form3 point 5", "Form3 point 6", "Form3 point 7", "Form3 PalNameshort=TK_13.pal", "Form3 point 8",
          "Form3 point 9", "Form3 point 10", "Form3 point 11", "End loading Form3"}) {
        // Each search begins where the previous line was found, so a line logged too early is not
        // accepted.
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }

    // Only the saving of the picture is checked, not its contents.
    const QPixmap grab = w.widget()->grab();
    const std::string png = dir + "tmp/vraq_form3.png";
    ASSERT_TRUE(grab.save(QString::fromStdString(png)));

    // Unloading releases the map and graph surfaces and forgets the pictures; the sketch stays.
    g.vdcMap = std::make_shared<dataVirtualDC>();
    // The map and graph surfaces are put in by hand so that unloading has something to release;
    // vdcMap0 was made by the load.
    g.vdcGraph = std::make_shared<dataVirtualDC>();
    // Kept to show that the very same sketch surface is still there after unloading, not a new
    // one.
    const auto sketch = g.vdcRS;
    unload();
    EXPECT_FALSE(g.vdcMap);
    EXPECT_FALSE(g.vdcMap0);
    EXPECT_FALSE(g.vdcGraph);
    EXPECT_EQ(g.vdcRS, sketch);
    // Both pointed at controls inside the window, so left set they would outlive what they point
    // to.
    EXPECT_EQ(g.picMap, nullptr);
    EXPECT_EQ(g.picGraph, nullptr);
}

// Before any results the panel is empty: no design element of the table, header or label shows over its
// caption.
TEST_F(Form3Test, TheResultsPanelIsEmptyBeforeAnyResults) {
    start();
    Form3& w = load();
    // Direct children are enough: Qt reports a widget as not visible when its parent is hidden, so
    // anything nested deeper is covered.
    for (QWidget* child : w.ModelDescriptor.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(child->isVisible()) << child->objectName().toStdString();
}
