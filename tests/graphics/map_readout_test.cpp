#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/utilities.h"
#include "graphics/colour_index.h"
#include "graphics/map_layout.h"
#include "graphics/map_readout.h"
#include "graphics/map_renderer.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/map_fixture.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

class MapReadout : public MapTest {
protected:
    // One click; the message it showed ("" for none).
    std::string click(double x, double y) {
        forms::clearMessages();
        w->pct_MouseDown(1, 0, static_cast<float>(x), static_cast<float>(y));
        const auto& shown = forms::shownMessages();
        EXPECT_LE(shown.size(), 1u);
        EXPECT_EQ(g.ipixclick, 0);
        return shown.empty() ? "" : shown.back();
    }
    // The picture pixel holding the centre of cell (i, j) of file f.
    static std::pair<int, int> cellPixel(int f, int i, int j) {
        return {static_cast<int>(std::floor(g.ixPanel1(f) + g.tr(1, f) + (i - 0.5) * g.tr(2, f))),
                static_cast<int>(std::floor(g.iyPanel1(f) + g.tr(4, f) + (g.ny - j + 0.5) * g.tr(6, f)))};
    }
    int entryAt(int x, int y) const {
        const QRgb c = w->pct.image().pixel(x, y) & 0xFFFFFF;
        for (int k = 1; k <= 256; ++k)
            if ((rgbOf(g.colorTable(k)) & 0xFFFFFF) == c) return k;
        return 0;
    }
};

// Cell values that are their own colour levels on the scale 0..226: cell (i, j) of file f at level
// 2 + (i - 1) * ny + (j - 1) + 100 (f - 1), distinct within a file.
float levelValue(int f, int i, int j) {
    return static_cast<float>(2 + (i - 1) * 12 + (j - 1) + 70 * (f - 1));
}

} // namespace

// Every pixel of every panel reads the cell painted there: the painted colour is the level of the cell
// the message names. One and two panels, with and without the scale margin.
TEST_F(MapReadout, EveryPixelReadsTheCellPaintedUnderIt) {
    for (int scales : {0, 1})
        for (int files : {1, 2}) {
            SCOPED_TRACE("scales " + std::to_string(scales) + ", files " + std::to_string(files));
            g.iscalesMap = static_cast<int16_t>(scales);
            load(files, 12, 12, levelValue);
            g.IntType = "I";
            g.Imin = 0;
            g.Imax = 226;
            ASSERT_EQ(DRAWMAP(), 0);
            int wrong = 0, read = 0;
            for (int f = 1; f <= files; ++f)
                for (int y = g.iyPanel1(f) + 1; y < g.iyPanel2(f); ++y)
                    for (int x = g.ixPanel1(f) + 1; x < g.ixPanel2(f); ++x) {
                        const int painted = entryAt(x, y);
                        if (painted < 2) continue; // beside the image
                        int jf = 0, i = 0, j = 0;
                        const std::string text = click(x, y);
                        ASSERT_EQ(std::sscanf(text.c_str(), "  DataFile = %d   i=%d   j=%d", &jf, &i, &j), 3)
                            << text;
                        ++read;
                        if (jf != f || levelValue(f, i, j) != painted)
                            if (++wrong <= 5) ADD_FAILURE() << "(" << x << "," << y << ") reads " << text;
                    }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(read, files * 144 * 4);
        }
}

// Clicks on one and two panels: the cell, the file and the message; the model beside the measured
// value once a fit is set up; the hole dialog's points; what lies outside every panel.
TEST_F(MapReadout, TableOfClicks) {
    struct Click {
        const char* what;
        int files;
        int32_t icod;
        std::function<std::pair<double, double>()> at;
        std::string message;
        float Iclick;
    };
    auto cell = [](int f, int i, int j) {
        return [=] {
            const auto [x, y] = cellPixel(f, i, j);
            return std::pair<double, double>{x, y};
        };
    };
    const Click clicks[] = {
        {"one panel", 1, 3, cell(1, 3, 5), "  DataFile = 1   i=3   j=5   I=1035.5   var(I)=0.25", 1035.5f},
        {"a corner cell", 1, 3, cell(1, 16, 16), "  DataFile = 1   i=16   j=16   I=1176.5   var(I)=0.25",
         1176.5f},
        {"the second panel", 2, 3, cell(2, 7, 2), "  DataFile = 2   i=7   j=2   I=2072.5   var(I)=0.25",
         2072.5f},
        {"the first of two", 2, 3, cell(1, 1, 1), "  DataFile = 1   i=1   j=1   I=1011.5   var(I)=0.25",
         1011.5f},
        {"a fit set up", 2, 4, cell(2, 4, 9),
         "  DataFile = 2   i=4   j=9   Imeasured=2049.5   Icalculated=5.4   var(I)=0.25", 2049.5f},
        {"the scale margin", 1, 3,
         [] {
             return std::pair<double, double>{g.ixPanel1(1) + 5, cellPixel(1, 1, 8).second};
         },
         "  DataFile = 1   i=1   j=8   I=1018.5   var(I)=0.25", 1018.5f},
        {"the panel's first row", 1, 3,
         [] {
             return std::pair<double, double>{cellPixel(1, 2, 1).first, g.iyPanel1(1) + 1};
         },
         "  DataFile = 1   i=2   j=16   I=1036.5   var(I)=0.25", 1036.5f},
        {"a panel's border", 1, 3,
         [] {
             return std::pair<double, double>{g.ixPanel1(1), cellPixel(1, 2, 2).second};
         },
         "The mouse points outside the range", 0},
        {"between two panels", 2, 3,
         [] {
             return std::pair<double, double>{(g.ixPanel2(1) + g.ixPanel1(2)) / 2.0, g.iyPanel1(1) + 30};
         },
         "The mouse points outside the range", 0},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.what);
        g.iscalesMap = c.what == std::string("the scale margin") ? 1 : 0;
        load(
            c.files, 16, 16, [](int f, int i, int j) { return 1000.0f * f + 10 * i + j + 0.5f; },
            [](int, int, int) { return 0.5f; });
        planeModel(0.5, 0.1, 0.5); // at (4, 9): 0.5 + 0.4 + 4.5
        g.icod = c.icod;
        g.Iclick = 0;
        const auto [x, y] = c.at();
        EXPECT_EQ(click(x, y), c.message);
        EXPECT_FLOAT_EQ(g.Iclick, c.Iclick);
    }

    // Waiting for a hole's point: no message, the intensity kept, the clamped cell found.
    g.icod = 3;
    g.holeMouse = 1;
    const auto [x, y] = cellPixel(1, 5, 6);
    EXPECT_EQ(click(x, y), "");
    EXPECT_FLOAT_EQ(g.Iclick, 1056.5f);
    EXPECT_EQ(g.ipix, pixelIndex(5, 6, 1));
}

// The embedding modes: files 1, 2 and 3 read at one position, each divided by its ratio; in mode 5 by its
// forced ratio too, the third file like the other two.
TEST_F(MapReadout, EmbeddedFilesAreReadTogether) {
    auto setUp = [&](int imult, int files) {
        g.imult = static_cast<int16_t>(imult);
        for (int f = 1; f <= 3; ++f) {
            g.Wav(g.Nbc + f) = 6;
            g.Dist(g.Nbc + f) = 2000;
            g.Centre(g.Nbc + f) = g.Centre(g.Nbc + f + 20) = 8.5f;
            g.ratioEmb(g.Nbc + f) = static_cast<float>(f);
            g.angsolr(f) = 0.5f;
        }
        load(files, 16, 16, [](int f, int i, int j) { return 1000.0f * f + 10 * i + j; });
        // File 2 three quarters of file 1's image to the right, its first columns over file 1's last;
        // file 3 over file 1.
        g.tr(1, 2) = g.tr(1, 1) + 12 * g.tr(2, 1);
        g.tr(4, 2) = g.tr(1, 3) = g.tr(4, 3) = 0;
        g.tr(1, 3) = g.tr(1, 1);
    };
    setUp(4, 2);
    const auto [x, y] = cellPixel(1, 14, 3);
    std::string text = click(x, y);
    EXPECT_EQ(text, "Mouse at xm=" + plainText(static_cast<float>(x)) +
                        "  ym=" + plainText(static_cast<float>(y)) +
                        "\n\r\n\rfile 1   i=14   j=3   I=1143  ratio1=1   var(I)=1\n\r\n\r"
                        "file 2   i=2   j=3   I=1011.5  ratio2=0.5   var(I)=1");
    EXPECT_FLOAT_EQ(g.Iclick, 1143);

    setUp(5, 3);
    text = click(x, y);
    EXPECT_NE(text.find("file 1   i=14   j=3   I=571.5  ratio1=0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("file 2   i=2   j=3   I=505.75  ratio2=0.25"), std::string::npos) << text;
    EXPECT_NE(text.find("file 3   i=14   j=3   I=523.8333  ratio3=0.17"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(g.Iclick, 571.5f);

    // With a fit: the Q of the point in each file and the model.
    planeModel(1, 0, 0);
    g.icod = 4;
    text = click(x, y);
    EXPECT_NE(text.find("Icalc=1  ratio1=0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("Icalc2=1  ratio2=0.25"), std::string::npos) << text;
    EXPECT_NE(text.find("Icalc3=1 ratio3=0.17"), std::string::npos) << text;
    EXPECT_NE(text.find("Qx="), std::string::npos) << text;
    g.icod = 3;

    // Left of file 2: "mouse out of map of file 2"; left of file 1 as well: nothing at all.
    const auto [x1, y1] = cellPixel(1, 2, 3);
    text = click(x1, y1);
    EXPECT_NE(text.find("\n\r\n\rmouse out of map of file 2\n\r"), std::string::npos) << text;
    EXPECT_EQ(click(g.ixPanel1(1) + g.tr(1, 1) - 3, y1), "");

    // One file: nothing shown, the intensity kept.
    setUp(4, 1);
    g.Iclick = 0;
    const auto [x2, y2] = cellPixel(1, 14, 3);
    EXPECT_EQ(click(x2, y2), "");
    EXPECT_FLOAT_EQ(g.Iclick, 1143);
}

// A click on the colour bar gives back the value whose colour it is: the value put into a map cell is
// painted with the colour of the bar's row that was clicked. Every row of the bar, every intensity type,
// for the data map, the difference map and the weighted difference.
TEST_F(MapReadout, ColourBarGivesTheValueOfTheColourClicked) {
    const int n = 30; // cells enough for every row of the bar
    struct Case {
        int16_t imodel;
        const char* type;
        float lo, hi;
    };
    const Case cases[] = {
        {0, "I", -50, 400},         {0, "ln(I)", 1, 1000},          {0, "ln(I)", -10, 100},
        {0, "sqrt(I)", 0, 1000},    {0, "ln(ln((I))", 3, 1e6},      {0, "sqrt(sqrt((I))", 0, 1e4},
        {3, "I", -10, 30},          {3, "ln(I)", -10, 30},          {3, "sqrt(I)", -10, 30},
        {3, "ln(ln((I))", -10, 30}, {3, "sqrt(sqrt((I))", -10, 30}, {4, "I", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.imodel) + " " + c.type + " " + std::to_string(c.lo));
        load(1, n, n, [](int, int, int) { return 1.0f; });
        planeModel(0, 0, 0);
        g.imodel = c.imodel;
        g.IntType = c.type;
        g.signMD = 1;
        g.rangeMD = 2;
        g.sAutoScale = "no";
        g.Imin = c.imodel == 3 ? 0 : c.lo;
        g.Imax = c.imodel == 3 ? 100 : c.hi;
        g.ImodMin = c.lo;
        g.ImodMax = c.hi;
        ASSERT_EQ(DRAWMAP(), 0); // the scale in force, with its boxes

        std::vector<std::pair<int, float>> rows; // bar row, value read there
        for (int y = g.ybar; y < g.ybar + g.hbar; ++y) {
            EXPECT_EQ(click(g.xbar + 5, y), "");
            ASSERT_TRUE(w->LabelColScale.Visible());
            EXPECT_EQ(w->LabelColScale.Top(), y);
            EXPECT_EQ(w->LabelColScale.Left(), g.xbar - w->LabelColScale.Width());
            const float v = static_cast<float>(valText(w->LabelColScale.Caption()));
            // A level no value reaches reads 0, which a map shows as a cell without data.
            if (entryAt(g.xbar + 5, y) >= 2 && v != 0) rows.push_back({y, v});
        }
        ASSERT_GT(rows.size(), 200u);
        ASSERT_LE(rows.size(), static_cast<size_t>(n * n));
        std::vector<float> values(n * n, 1.0f);
        for (size_t k = 0; k < rows.size(); ++k) values[k] = rows[k].second;
        load(1, n, n, [&](int, int i, int j) { return values[(i - 1) * n + (j - 1)]; });
        ASSERT_EQ(DRAWMAP(), 0);
        int wrong = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            const int i = static_cast<int>(k) / n + 1, j = static_cast<int>(k) % n + 1;
            const auto [x, y] = cellPixel(1, i, j);
            const int bar = entryAt(g.xbar + 5, rows[k].first), cellColour = entryAt(x, y);
            if (bar != cellColour && ++wrong <= 5)
                ADD_FAILURE() << "row " << rows[k].first << " level " << bar << " value " << rows[k].second
                              << " painted at level " << cellColour;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A bar read-out under the logarithm with a negative minimum: the scale starts at ln(0.001), so the
// lower levels stand for small positive intensities, never for negative ones.
TEST(MapReadoutLevels, LogScaleWithANegativeMinimum) {
    using namespace colour_index;
    const ColourScale s = colourScale({0, IntensityType::LnI, -10, 100, 0, 0, 0, 0, 256, 240});
    for (int level = 1; level <= 256; ++level) {
        const float v = *map_readout::levelValue(level, s, 120, 1);
        EXPECT_GT(v, 0) << level;
        if (level >= 2 && level <= 226) {
            EXPECT_EQ(cellIndex(v, s), level);
        }
    }
    // Level 226 is the top of the raised scale, 100 + 10.001, and the scale's 0.0001 beyond.
    EXPECT_NEAR(*map_readout::levelValue(226, s, 120, 1), 110.001 * std::exp(0.0001), 0.001);
}

// Clicks that read nothing on the bar: exactly at its x, and both limits at 0; a click just above the
// label hides it.
TEST_F(MapReadout, ColourBarEdges) {
    load(1, 16, 16, [](int, int i, int j) { return static_cast<float>(i + j); });
    g.IntType = "I";
    g.Imin = 0;
    g.Imax = 226;
    ASSERT_EQ(DRAWMAP(), 0);
    forms::Label& label = w->LabelColScale;

    EXPECT_EQ(click(g.xbar, g.ybar + 20), ""); // on the bar's first column: neither read-out
    EXPECT_FALSE(label.Visible());
    EXPECT_EQ(click(g.xbar + 3, g.ybar + 20), "");
    EXPECT_TRUE(label.Visible());

    // The band of the label's height just above it, left of the bar: the label goes.
    const double top = label.Top();
    EXPECT_EQ(click(g.xbar - 2, top - label.Height() / 2), "The mouse points outside the range");
    EXPECT_TRUE(label.Visible()); // a click outside every panel ends there
    g.ixPanel2(1) = g.xbar + 100; // the panel reaching under the label: a map click, then the label
    click(g.xbar - 2, top - label.Height() / 2);
    EXPECT_FALSE(label.Visible());

    // A map drawn without limits: the label stays as it was.
    MAPPOSI();
    EXPECT_EQ(click(g.xbar + 3, g.ybar + 20), "");
    const std::string caption = label.Caption();
    g.Imin = g.Imax = 0;
    ASSERT_EQ(DRAWMAP(), 0);
    EXPECT_EQ(click(g.xbar + 3, g.ybar + 60), "");
    EXPECT_TRUE(label.Visible());
    EXPECT_EQ(label.Top(), g.ybar + 20);
    EXPECT_EQ(label.Caption(), caption);
}
