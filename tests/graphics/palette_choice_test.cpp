#include <gtest/gtest.h>

#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/map_window.h"
#include "graphics/palette_choice.h"
#include "platform/numtext.h"
#include "support/hostile_files.h"

using PaletteChoice = MapWindowTest;

TEST(PaletteFigures, LengthLastSeparatorAndNameLength) {
    const PaletteFigures f = paletteFigures("C:/x/PALETTES/TK_13.pal");
    EXPECT_EQ(f.lenfull, 23);
    EXPECT_EQ(f.ipos, 14);
    EXPECT_EQ(f.lenshort, 9);
    EXPECT_EQ(paletteFiguresLine(f), " 23  14  9 ");
    const PaletteFigures bare = paletteFigures("grey.pal");
    EXPECT_EQ(bare.ipos, 0);
    EXPECT_EQ(bare.lenshort, 8);
}

// A palette of PALETTES: the settings file, the box, the colour table, the colour bar and the map in the
// new colours; the serial-run step once; the map settings' record with the palette, each time.
TEST_F(PaletteChoice, ChosenPaletteIsWrittenLoadedAndDrawn) {
    const std::vector<int> before = expectCellsInCurrentPalette();
    const std::vector<int32_t> grey = paletteFile("grey.pal");
    const std::string historyBefore = history();
    const std::string mapParameters = read("datv/MAPparameters.txt");
    g.nseqrank = 1;

    const std::string chosen = dir + "PALETTES/grey.pal";
    forms::queueOpenFile({chosen});
    w->CD_Palette.Click();

    ASSERT_EQ(forms::openFileRequests().size(), 1u);
    EXPECT_EQ(forms::openFileRequests()[0].initDir, dir + "PALETTES");
    EXPECT_EQ(forms::openFileRequests()[0].filter, "Files |*.pal");
    EXPECT_TRUE(forms::shownMessages().empty());
    const PaletteFigures f = paletteFigures(chosen);
    EXPECT_EQ(f.lenshort, 8);
    EXPECT_EQ(read("datv/MapPalName.txt"), "grey.pal\r\n" + paletteFiguresLine(f) + "\r\n");
    EXPECT_EQ(g.PalNameshort, "grey.pal");
    EXPECT_EQ(g.PalNamefull, dir + "PALETTES/grey.pal");
    EXPECT_EQ(w->TPalName.Text(), "grey.pal");
    EXPECT_EQ(g.colorTable(100), grey[99]);
    EXPECT_EQ(g.colorTable(1), 0xFFFFFF);

    // The same levels, painted from the new table (and so in other colours than before).
    EXPECT_EQ(expectCellsInCurrentPalette(), before);
    EXPECT_EQ(pixelAt(cellCentre(5, 4)), rgbOf(grey[before[4 * kN + 3] - 1]) & 0xFFFFFF);
    expectBarInCurrentPalette();
    EXPECT_EQ(pixelAt({g.xbar + 5, g.ybar}), rgbOf(grey[225]) & 0xFFFFFF);

    forms::queueOpenFile({chosen});
    EXPECT_EQ(w->CD_Palette_f(), 0);
    EXPECT_EQ(steps(), "MAPparameters\r\n");
    const std::string record =
        "MAPparameters\r\n I grey.pal 80 10 Map_scales_off Map_Unit:_cell Map_grid_off\r\n";
    EXPECT_EQ(history(), historyBefore + record + record);
    // No limit typed yet: the serial run's settings stay those in force.
    EXPECT_EQ(read("datv/MAPparameters.txt"), mapParameters);
}

// A cancel, a file outside PALETTES (even one of a palette's name) and a palette that cannot be read whole
// change nothing; all but the cancel say why.
TEST_F(PaletteChoice, RefusedPaletteKeepsTheCurrentOne) {
    std::filesystem::create_directories(path("tmp/pal"));
    std::filesystem::copy_file(path("PALETTES/grey.pal"), path("tmp/pal/grey.pal"));
    std::filesystem::copy_file(path("PALETTES/grey.pal"), path("tmp/pal/mine.pal"));
    std::string shortPalette = read("PALETTES/grey.pal");
    shortPalette.resize(shortPalette.size() / 2);
    write("PALETTES/short.pal", shortPalette);
    write("PALETTES/empty.pal", "");
    write("PALETTES/letters.pal", "a\r\nb\r\nc\r\n" + std::string(256 * 9, 'x'));
    makeHostile(path("PALETTES/pipe.pal"), Hostile::Pipe);

    struct Case {
        const char* what;
        std::vector<std::string> paths; // empty: cancel
        const char* message;            // start of the message, nullptr: none
    };
    const Case cases[] = {
        {"cancel", {}, nullptr},
        {"outside PALETTES, a palette's name", {path("tmp/pal/grey.pal")}, "The palette must be chosen"},
        {"outside PALETTES", {path("tmp/pal/mine.pal")}, "The palette must be chosen"},
        {"a folder's name", {path("PALETTES")}, "The palette must be chosen"},
        {"short", {path("PALETTES/short.pal")}, "The palette file   "},
        {"empty", {path("PALETTES/empty.pal")}, "The palette file   "},
        {"no numbers", {path("PALETTES/letters.pal")}, "The palette file   "},
        {"a pipe", {path("PALETTES/pipe.pal")}, "The palette file   "},
        {"missing", {path("PALETTES/none.pal")}, "The palette file   "},
    };
    const std::string palName = read("datv/MapPalName.txt");
    const std::vector<int> indexes = expectCellsInCurrentPalette();
    const QImage picture = w->pct.image().copy();
    const Array1<int32_t> table = g.colorTable;
    g.nseqrank = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forms::clearMessages();
        if (c.paths.empty())
            forms::queueOpenFileCancel();
        else
            forms::queueOpenFile(c.paths);
        EXPECT_EQ(w->CD_Palette_f(), 0);
        if (c.message) {
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_EQ(forms::shownMessages()[0].rfind(c.message, 0), 0u) << forms::shownMessages()[0];
            EXPECT_NE(forms::shownMessages()[0].find("The palette TK_13.pal is kept"), std::string::npos);
        } else {
            EXPECT_TRUE(forms::shownMessages().empty());
        }
        EXPECT_EQ(g.PalNameshort, "TK_13.pal");
        EXPECT_EQ(g.PalNamefull, dir + "PALETTES/TK_13.pal");
        EXPECT_EQ(w->TPalName.Text(), "TK_13.pal");
        EXPECT_EQ(read("datv/MapPalName.txt"), palName);
        for (int k = 1; k <= 256; ++k) ASSERT_EQ(g.colorTable(k), table(k)) << k;
        EXPECT_TRUE(w->pct.image() == picture);
        EXPECT_EQ(steps(), "");
    }
    removeHostile(path("PALETTES/pipe.pal"));
}

// The intensity scale: the map redrawn on the new scale and the settings file rewritten with its line.
TEST_F(PaletteChoice, IntensityTypeRedrawsAndIsKept) {
    const std::vector<int> linear = expectCellsInCurrentPalette();
    w->CIntType.Text("sqrt(I)");
    w->CIntType.Click();
    EXPECT_EQ(g.IntType, "sqrt(I)");
    EXPECT_EQ(read("datv/MapIntensityType.txt"), "sqrt(I)\r\n");
    EXPECT_NE(expectCellsInCurrentPalette(), linear);

    w->CIntType.Text("ln(ln((I))");
    w->CIntType.Click();
    EXPECT_EQ(read("datv/MapIntensityType.txt"), "ln(ln((I))\r\n");
}

// A missing or empty intensity-type file at a fresh start gives "I" (and is written whole again).
TEST_F(PaletteChoice, FreshStartWithoutIntensityTypeTakesI) {
    for (const char* content : {static_cast<const char*>(nullptr), "", "\r\n"}) {
        SCOPED_TRACE(content ? "empty" : "missing");
        forms::unload<Form3>();
        forms::collectUnloaded();
        if (content)
            write("datv/MapIntensityType.txt", content);
        else
            std::filesystem::remove(path("datv/MapIntensityType.txt"));
        g.IntType = "sqrt(I)";
        g.iOldProcess = 0;
        g.iDemo = 0;
        Form3& fresh = forms::form<Form3>();
        EXPECT_EQ(g.IntType, "I");
        EXPECT_EQ(fresh.CIntType.Text(), "I");
        EXPECT_EQ(read("datv/MapIntensityType.txt"), "I\r\n");
    }
}

// Enter in a limit box (full form): the limit of the map in view, the record in the history file and in
// datv/MAPparameters.txt, the map drawn with the typed limits, the serial-run step once.
TEST_F(PaletteChoice, EnterInTheLimitBoxes) {
    g.LComboSource = "MOKQ_MO20_(ORN)";
    g.LCScalesMap = "Map_scales_off";
    g.LCMapUnit = "Map_Unit:_cell";
    g.LCgridMap = "Map_grid_off";
    g.nseqrank = 1;
    w->LXmax.Visible(true);
    w->LYMax.Visible(true);
    w->LabelColScale.Visible(true);
    const std::string before = history();

    w->Tamax2.Text("40");
    EXPECT_EQ(w->Tamax2.KeyPress('4'), '4'); // other keys only edit
    EXPECT_FLOAT_EQ(g.Imax, 80);
    w->Tamax2.KeyPress(13);
    EXPECT_FLOAT_EQ(g.Imax, 40);
    const std::string line = "MOKQ_MO20_(ORN) I TK_13.pal 40 10 Map_scales_off Map_Unit:_cell Map_grid_off";
    EXPECT_EQ(history(), before + "MAPparameters\r\n" + line + "\r\n");
    EXPECT_EQ(read("datv/MAPparameters.txt"), "MAPparameters\r\n" + line + "\r\n");
    EXPECT_FALSE(w->LXmax.Visible());
    EXPECT_FALSE(w->LYMax.Visible());
    EXPECT_FALSE(w->LabelColScale.Visible());
    EXPECT_EQ(g.sAutoScale, "yes");
    // Cells of 40 and more at the top of the scale.
    const std::vector<int> idx = expectCellsInCurrentPalette();
    EXPECT_EQ(idx[4 * kN + 3], idx[7 * kN + 3]);
    EXPECT_EQ(w->Tamax2.Text(), "40");

    w->Tamin.Text("2.5E1");
    w->Tamin.KeyPress(13);
    EXPECT_FLOAT_EQ(g.Imin, 25);
    EXPECT_EQ(steps(), "MAPparameters\r\n");

    // The difference map: the typed limits are the difference's and stay through the drawing.
    g.imodel = 3;
    EXPECT_EQ(DRAWMAP(), 0);
    w->Tamax2.Text("15");
    w->Tamax2.KeyPress(13);
    EXPECT_FLOAT_EQ(g.ImodMax, 15);
    EXPECT_FLOAT_EQ(g.Imax, 40);
    EXPECT_EQ(w->Tamax2.Text(), "15");
    // A double click takes the data limit, whatever the map.
    const std::string settings = read("datv/MAPparameters.txt");
    const std::string steps3 = steps();
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    w->Tamax2.Text("70");
    const std::string recorded = history();
    w->Tamax2.DblClick();
    EXPECT_FLOAT_EQ(g.Imax, 70);
    // The data minimum, which the box does not show here, as a number.
    EXPECT_EQ(history(), recorded + "MAPparameters\r\nMOKQ_MO20_(ORN) I TK_13.pal 70 25" +
                             " Map_scales_off Map_Unit:_cell Map_grid_off\r\n");
    EXPECT_EQ(read("datv/MAPparameters.txt"), settings);
    EXPECT_EQ(steps(), steps3);
}

// Limits typed for the difference map are the limits it is drawn with, however small, and whatever the
// data maximum makes the boxes show: the boxes only show them.
TEST_F(PaletteChoice, TypedDifferenceLimitsAreDrawnAsTyped) {
    g.imodel = 3; // data - plane of 40: -30 .. 40, a difference of 0 in column 4
    const struct {
        float dataMax;
        const char *max, *min;
        float ImodMax, ImodMin;
    } cases[] = {{80, "0.004", "-0.004", 0.004f, -0.004f}, {2e6f, "10", "-1E1", 10, -10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        g.Imax = c.dataMax;
        ASSERT_EQ(DRAWMAP(), 0);
        w->Tamax2.Text(c.max);
        w->Tamax2.KeyPress(13);
        w->Tamin.Text(c.min);
        w->Tamin.KeyPress(13);
        EXPECT_EQ(g.ImodMax, c.ImodMax);
        EXPECT_EQ(g.ImodMin, c.ImodMin);
        EXPECT_EQ(g.Imax, c.dataMax);
        EXPECT_EQ(w->Tamax2.Text(), generalSingle(c.ImodMax));
        EXPECT_EQ(w->Tamin.Text(), generalSingle(c.ImodMin));
        // The record: the minimum as typed, the maximum as the number behind its box.
        const std::string limits = " TK_13.pal " + generalSingle(c.ImodMax) + " " + c.min + " ";
        EXPECT_NE(read("datv/MAPparameters.txt").find(limits), std::string::npos)
            << read("datv/MAPparameters.txt");
        // Differences of 10 lie beyond either limit; 0 is in the middle of the scale.
        const std::vector<int> idx = expectCellsInCurrentPalette();
        const int below = idx[2 * kN + 3], zero = idx[3 * kN + 3], above = idx[4 * kN + 3];
        EXPECT_EQ(below, 2);
        EXPECT_GT(zero, below);
        EXPECT_GT(above, zero);
    }
}

// A text that is no number changes nothing but the read-out label; the message says why.
TEST_F(PaletteChoice, BadNumbersInTheLimitBoxesAreRefused) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"12a", "There is an invalid character:  a\n\r12a"},
        {"", "This is not a number:  "},
        {"1.2.3", "This is not a number:  1.2.3"},
        {"-", "This is not a number:  -"},
        {"1E99", "This number is beyond the single-precision range (the largest magnitude a single "
                 "takes is 3.4028235E+38):  1E99"},
    };
    const std::string before = history();
    const std::string settings = read("datv/MAPparameters.txt");
    for (const Case& c : cases) {
        for (forms::TextBox* box : {&w->Tamax2, &w->Tamin}) {
            for (bool enter : {true, false}) {
                SCOPED_TRACE(std::string(c.text) + (enter ? " Enter" : " double click"));
                forms::clearMessages();
                w->LabelColScale.Visible(true);
                box->Text(c.text);
                if (enter)
                    box->KeyPress(13);
                else
                    box->DblClick();
                EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
                EXPECT_FLOAT_EQ(g.Imax, 80);
                EXPECT_FLOAT_EQ(g.Imin, 10);
                EXPECT_FALSE(w->LabelColScale.Visible());
                EXPECT_EQ(box->Text(), c.text);
            }
        }
    }
    EXPECT_EQ(history(), before);
    EXPECT_EQ(read("datv/MAPparameters.txt"), settings);
}

TEST_F(PaletteChoice, ClickSelectsTheWholeText) {
    for (forms::TextBox* box : {&w->Tamax2, &w->Tamin}) {
        w->LabelColScale.Visible(true);
        box->Text("123.45");
        box->Click();
        auto* edit = qobject_cast<QLineEdit*>(box->widget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->selectedText().toStdString(), "123.45");
        EXPECT_FALSE(w->LabelColScale.Visible());
    }
}

// "clear" blanks the map; the next drawing brings it back.
TEST_F(PaletteChoice, ClearBlanksTheMapUntilTheNextDrawing) {
    const QPoint p = cellCentre(5, 5);
    const QRgb shown = pixelAt(p);
    ASSERT_NE(shown, 0xFFFFFFu);
    w->Cclear.Click();
    for (int i = 1; i <= kN; ++i)
        for (int j = 1; j <= kN; ++j) EXPECT_EQ(pixelAt(cellCentre(i, j)), 0xFFFFFFu);
    EXPECT_EQ(DRAWMAP(), 0);
    EXPECT_EQ(pixelAt(p), shown);
}
