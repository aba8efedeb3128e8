#include <gtest/gtest.h>

#include <QImage>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/axes.h"
#include "graphics/label_ink.h"
#include "graphics/virtual_dc.h"
#include "platform/forms/controls.h"
#include "platform/gdi/gdi.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

struct Chosen {
    axes::TickStep step;
    axes::AxisScale scale;
};

Chosen choose(float axmin, float axmax) {
    Chosen c;
    c.step = axes::tickStep(axmin, axmax);
    Array1<float> ech(1, axes::kCandidates, c.step.step);
    c.scale = axes::axisScale(axmin, axmax, ech, c.step.n1);
    return c;
}

std::vector<std::string> labels(const axes::AxisScale& s) {
    std::vector<std::string> out;
    for (const auto& t : s.ticks) out.push_back(t.label);
    return out;
}

struct TickCase {
    float axmin, axmax;
    float step;
    int32_t n1;
    std::vector<std::string> labels;
    std::string multiplier;
};

TEST(AxesTicks, NiceStepsLabelsAndMultiplier) {
    const std::vector<TickCase> cases = {
        {0, 950, 200, 0, {"0.00", "0.20", "0.40", "0.60", "0.80"}, "* 1.E+3"},
        // The step is the single just below 0.002 (top value 0.005 / 10, doubled twice): the candidate at
        // the axis start falls below axmin, and v* = 0.0099999998 takes 2 places.
        {0.002f, 0.009f, 0.002f, 1, {"4.00", "6.00", "8.00"}, "* 1.E-3"},
        // The bottom value is negative: the first step is 5 / 2.5; n1 is -2.5 rounded to even.
        {-5, 5, 2, -2, {"-4.00", "-2.00", "0.00", "2.00", "4.00"}, ""},
        // 4 places (p = 12000), cut to 7 characters.
        {0, 1e7f, 2e6f, 0, {"0.0000", "2000.00", "4000.00", "6000.00", "8000.00"}, "* 1.E+3"},
        // A narrow range far from 0: the passes settle between 2.5 and 3 steps; the common multiplier
        // then leaves the labels alike.
        {1000, 1001, 100.0f / 256, 2560, {"1.00", "1.00", "1.00"}, "* 1.E+3"},
        // Beyond the ordinary ranges the nice numbers go on over the singles, and the multiplier is the
        // power of 1000 that brings the labels to 1 to 1000: a curve whose Q runs near 1E+30, the largest
        // single as an ordinate's end (v* = 4E+38 lies beyond the singles), a range near 1E-30.
        {1e30f, 1.1e31f, 2e30f, 0, {"2.0", "4.0", "6.0", "8.0", "10.0"}, "* 1.E+30"},
        {0, FLT_MAX, 8e37f, 0, {"0", "80", "160", "240", "320"}, "* 1.E+36"},
        {0, 1e-30f, 2e-31f, 0, {"0.00", "0.20", "0.40", "0.60", "0.80"}, "* 1.E-30"},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.axmin) + " .. " + std::to_string(c.axmax));
        const Chosen r = choose(c.axmin, c.axmax);
        EXPECT_FLOAT_EQ(r.step.step, c.step);
        EXPECT_EQ(r.step.n1, c.n1);
        EXPECT_FALSE(r.step.fromRange);
        EXPECT_EQ(labels(r.scale), c.labels);
        EXPECT_EQ(axes::multiplierText(r.scale.multiplier), c.multiplier);
    }
    // The debug values of the first case: the top value 500 gives 50 before the passes.
    const axes::TickStep t = axes::tickStep(0, 950);
    EXPECT_EQ(t.top, 500);
    EXPECT_EQ(t.ech0, 50);
    EXPECT_EQ(t.echa, 50);
    // A value just below a nice number does not reach it: 999.99 keeps 500.
    EXPECT_EQ(axes::tickStep(0, 999.99f).top, 500);
    EXPECT_EQ(axes::tickStep(0, 1000).top, 1000);
}

TEST(AxesTicks, DegenerateRangesDrawNothingAndStayWithinSixteenBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float axmin, axmax;
        bool usable;
    };
    const std::vector<Case> cases = {
        {5, 5, true},           // equal limits: a single point
        {0, 0, true},           // zero range at 0
        {-1e20f, -1e20f, true}, // beyond the nice numbers, where axmin / step leaves 16 bits
        {10, 0, true},          // reversed
        {nan, 1, false},        {0, inf, false}, {-3e38f, 3e38f, false}, // the width overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.axmin) + " .. " + std::to_string(c.axmax));
        const Chosen r = choose(c.axmin, c.axmax);
        EXPECT_TRUE(r.scale.ticks.empty());
        EXPECT_EQ(r.step.usable, c.usable);
        EXPECT_GE(r.step.n1, -32768);
        EXPECT_LE(r.step.n1, 32767);
        EXPECT_TRUE(std::isfinite(r.step.step) && r.step.step > 0);
    }
}

TEST(AxesTicks, AnAxisEndingAtOrBelowZeroTakesItsStepFromItsWidth) {
    // The top value is -1e-16 here, whose step would put n1 far beyond 16 bits.
    Chosen r = choose(-950, 0);
    EXPECT_TRUE(r.step.fromRange);
    EXPECT_FLOAT_EQ(r.step.step, 200);
    EXPECT_EQ(r.step.n1, -5);
    ASSERT_EQ(r.scale.ticks.size(), 4u);
    EXPECT_EQ(r.scale.places, 0);
    EXPECT_EQ(r.scale.multiplier, 1);
    for (const auto& t : r.scale.ticks) EXPECT_EQ(std::stof(t.label), t.value) << t.label;
    EXPECT_EQ(r.scale.ticks[0].value, -800);

    // When the candidate above the range is 0, the one before it gives the magnitude (not 1e6).
    r = choose(-950, -100);
    EXPECT_FALSE(r.step.fromRange);
    EXPECT_EQ(r.scale.multiplier, 1);
    ASSERT_FALSE(r.scale.ticks.empty());
    for (const auto& t : r.scale.ticks) EXPECT_EQ(std::stof(t.label), t.value) << t.label;
}

TEST(AxesTitles, AbscissaByFilterAndChoice) {
    struct Case {
        int16_t imask;
        std::string choice, title;
        bool unit;
    };
    const std::vector<Case> cases = {
        {1, "Q", "Qx", true},
        {2, "Q*Q", "Qy*Qy", false},
        {3, "1/Q", "1/Q", false},
        {5, "ln(Q)", "ln(Q)", false},
        {7, "Q", "Q", true},
        {8, "Q", "", true},
        {0, "cell_number", "cell number", false},
        {4, "cell_number", "angle", false},
        {4, "Q", "", false},
        {6, "something", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.imask) + " " + c.choice);
        EXPECT_EQ(axes::abscissaTitle(c.imask, c.choice), c.title);
        EXPECT_EQ(axes::abscissaUnit(c.imask, c.choice), c.unit);
    }
}

TEST(AxesTitles, OrdinateByChoiceAndMultiplier) {
    struct Case {
        std::string choice;
        double multiplier;
        std::string title;
    };
    const std::vector<Case> cases = {
        {"Intensity", 1, "Intensity"},
        {"Intensity", 0.001, "Intensity /1000."},
        {"Intensity", 1000, "Intensity /0.001"},
        {"Intensity", 1e6, "Intensity /1E-6"},
        {"Intensity", 1e-36, "Intensity /1E+36"},
        {"Intensity", 1e30, "Intensity /1E-30"},
        {"I*I", 1000, "I*I"},
        {"Zimm__1/I=f(Q*Q)", 1, "1/I"},
        {"1/I", 1, "1/I"},
        {"ln(I)", 1, "ln(I)"},
        {"Kratky_Q*Q*I=f(Q)", 1, "Q*Q*I"},
        {"Q*Q*I=f(Q*Q)", 1, "Q*Q*I"},
        {"other", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(axes::ordinateTitle(c.choice, c.multiplier), c.title) << c.choice;
    EXPECT_EQ(axes::multiplierText(1e6), "* 1.E-6");
}

TEST(AxesText, HexVal) {
    EXPECT_EQ(hexVal("03B8"), "952");
    EXPECT_EQ(hexVal("002A"), "42");
    EXPECT_EQ(hexVal("ff"), "255");
    EXPECT_EQ(hexVal("FFFFFFFF"), "-1");
    EXPECT_EQ(hexVal("12G4"), "18"); // reading stops at the first other character
    EXPECT_EQ(hexVal(""), "0");
    EXPECT_EQ(hexVal("123456789"), "0"); // beyond 32 bits
}

class AxesLog : public ProgramDirTest {};

TEST_F(AxesLog, PechlmSASFillsTheCandidatesAndLogsTheStep) {
    g.idebug = 1;
    g.axmin = 0;
    g.axmax = 950;
    EXPECT_EQ(PechlmSAS(), 0);
    EXPECT_EQ(g.ntick, 30);
    EXPECT_EQ(g.n1, 0);
    for (long i = 1; i <= 30; ++i) EXPECT_EQ(g.ech(i), 200);
    EXPECT_NE(read("DebugFile.txt").find("PechlmSAS  xmin=0 xmax=950  ech=200  ech0=50  echa=50  n1=0"),
              std::string::npos);
}

// A window holding the two pictures the axes print on, in pixels.
class AxesForm : public forms::Form {
public:
    AxesForm() : forms::Form("AxesForm") {
        setScaleMode(forms::ScaleMode::Pixels);
        Move(0, 0, 1400, 700);
        PGraph.setScaleMode(forms::ScaleMode::Pixels);
        PGraph.Move(0, 0, 662, 662);
        pct.setScaleMode(forms::ScaleMode::Pixels);
        pct.Move(670, 0, 400, 400);
    }
    forms::PictureBox PGraph{this, "PGraph"};
    forms::PictureBox pct{this, "pct"};
};

constexpr gdi::COLORREF kWhite = 0xFFFFFF;

class AxesDrawing : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        g.colorTable(1) = static_cast<int32_t>(kWhite);
        g.ncol = 256;
        g.penWidth = 1;
        g.screenratio = 0.8f;
        g.form3ratio = 1.0f;
        g.fontName = 2;
        g.fontSize = 8;
        g.fontStyle = "normal";
        // The graph renderer's frame on a 660 x 660 graph.
        g.ixAxis1 = 70;
        g.ixAxis2 = 642;
        g.iyAxis2 = 18;
        g.iyAxis1 = 460;
        g.iaxGraph = 1;
        g.iaxMap = 0;
        form = &forms::form<AxesForm>();
        g.picGraph = &form->PGraph;
        g.picMap = &form->pct;
        g.vdcGraph = newSurface(660, 660);
    }
    void TearDown() override {
        g.vdcGraph.reset();
        g.vdcMap.reset();
        g.picGraph = nullptr;
        g.picMap = nullptr;
        for (long i = 1; i <= 4; ++i)
            if (g.fontTable(i)) gdi::DeleteObject(g.fontTable(i));
        WindowsTest::TearDown();
    }
    static std::shared_ptr<dataVirtualDC> newSurface(int w, int h) {
        auto s = std::make_shared<dataVirtualDC>();
        s->CreateMyDC(w, h);
        Array1<int16_t> idx(1, w * h);
        s->DrawDataToVirtualDC(idx, static_cast<int16_t>(w), static_cast<int16_t>(h));
        return s;
    }
    void makeFonts() {
        const int16_t angles[] = {0, -90, 90, 0};
        for (int16_t slot = 1; slot <= 4; ++slot) {
            g.fontIdx = slot;
            fontMaker(angles[slot - 1]);
        }
    }
    static gdi::COLORREF pixel(const dataVirtualDC& s, int x, int y) {
        return gdi::GetPixel(s.hdcmap(), x, y);
    }
    static int inked(const dataVirtualDC& s) {
        const QImage* image = gdi::imageOf(s.hdcmap());
        int n = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) n += (image->pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    const std::vector<gdi::TextRecord>& graphTexts() { return gdi::textLog(form->PGraph.hDC()); }
    AxesForm* form = nullptr;
};

TEST_F(AxesDrawing, FontMakerSizesNamesAndReplacesTheSlotFont) {
    g.fontIdx = 3;
    fontMaker(90);
    EXPECT_EQ(g.fontDesc.lfHeight, -11); // -20 * 8 / 15 = -10.67
    EXPECT_EQ(g.fontDesc.lfEscapement, 900);
    EXPECT_EQ(g.fontDesc.lfWeight, 400);
    EXPECT_STREQ(g.fontDesc.lfFaceName, "Arial");
    ASSERT_NE(g.fontTable(3), 0u);

    const int fonts = gdi::liveObjects().fonts;
    const gdi::HFONT before = g.fontTable(3);
    g.fontStyle = "bold";
    g.fontName = 1;
    fontMaker(-90);
    EXPECT_NE(g.fontTable(3), before);
    EXPECT_EQ(gdi::liveObjects().fonts, fonts); // the slot's previous font is released
    EXPECT_EQ(g.fontWeight, 900);
    EXPECT_EQ(g.fontDesc.lfEscapement, -900);
    EXPECT_STREQ(g.fontDesc.lfFaceName, "MS Sans Serif");

    g.fontName = 7; // keeps the face; a slot outside 1..4 makes nothing
    g.fontIdx = 5;
    fontMaker(0);
    EXPECT_STREQ(g.fontDesc.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(gdi::liveObjects().fonts, fonts);
}

TEST_F(AxesDrawing, AbscissaLineTicksMinorTicksAndGrid) {
    g.itymkq = 1;
    g.axmin = 0;
    g.axmax = 950;
    g.iticks = 1;
    g.igrid = 1;
    PECHSAS(1);
    const dataVirtualDC& s = *g.vdcGraph;
    // Ticks at 70 + round(572 / 950 * v): 70, 190, 311, 431, 552; 1000 is beyond the axis.
    for (int px : {70, 190, 311, 431, 552}) {
        EXPECT_EQ(pixel(s, px, 465), 0u) << px; // 6 pixels down
        EXPECT_EQ(pixel(s, px, 466), kWhite) << px;
        EXPECT_EQ(pixel(s, px, 300), 0u) << px; // grid line
    }
    EXPECT_EQ(pixel(s, 400, 460), 0u); // the axis line
    EXPECT_EQ(pixel(s, 400, 461), kWhite);
    // Minor ticks between 70 and 190: d = 24, at 166, 142, 118, 94, three pixels long.
    for (int q : {166, 142, 118, 94}) {
        EXPECT_EQ(pixel(s, q, 462), 0u) << q;
        EXPECT_EQ(pixel(s, q, 463), kWhite) << q;
    }
    EXPECT_EQ(g.idashed, 0);
}

TEST_F(AxesDrawing, OrdinateMinorTicksLieBetweenTheStartAndTheFirstTick) {
    g.itymkq = 3;
    g.axmin = 0.5f;
    g.axmax = 9.5f;
    g.iticks = 1;
    PechlmSAS();
    ASSERT_FLOAT_EQ(g.ech(1), 2); // ticks at 2, 4, 6, 8
    PECHSAS(1);
    const dataVirtualDC& s = *g.vdcGraph;
    // First tick at 460 - round(442 / 9 * 1.5) = 386; minor ticks from the axis start: d = -14.8.
    EXPECT_EQ(pixel(s, 65, 386), 0u);
    EXPECT_EQ(pixel(s, 64, 386), kWhite);
    for (int q : {401, 416, 430, 445}) EXPECT_EQ(pixel(s, 68, q), 0u) << q;
    EXPECT_EQ(pixel(s, 70, 30), 0u); // the axis line up to the top
}

TEST_F(AxesDrawing, AnEmptyRangeDrawsNoAxis) {
    for (int16_t kind : {1, 3}) {
        g.itymkq = kind;
        g.axmin = g.axmax = 5;
        PECHSAS(1);
        g.axmin = g.axmax = -1e20f;
        PECHSAS(1);
    }
    EXPECT_EQ(inked(*g.vdcGraph), 0);
}

// An ordinate ending at the largest single: its ticks stand apart up the axis, labelled in the hundreds
// under the title's multiplier, instead of one heap of long labels at the axis start.
TEST_F(AxesDrawing, AnOrdinateEndingAtTheLargestSingleHasItsTicksAndLabels) {
    makeFonts();
    g.menuScalOrdiText = "Intensity";
    g.itymkq = 3;
    g.axmin = 0;
    g.axmax = FLT_MAX;
    PECHSAS(1);
    // Ticks at 460 - round(442 / 3.4028235E+38 * v) for v = 0, 8E+37, ... 3.2E+38.
    for (int py : {460, 356, 252, 148, 44}) {
        EXPECT_EQ(pixel(*g.vdcGraph, 65, py), 0u) << py;
        EXPECT_EQ(pixel(*g.vdcGraph, 65, py + 1), kWhite) << py;
    }
    g.itymkq = 4;
    PECHSAS(2);
    std::vector<std::string> texts;
    for (const auto& r : graphTexts()) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "80", "160", "240", "320", "Intensity /1E+36"}));
}

TEST_F(AxesDrawing, LabelsAndTitlesArePrintedWithTheirFontsAndPlaces) {
    makeFonts();
    g.imask = 3;
    g.menuScalAbsText = "Q";
    g.menuScalOrdiText = "Intensity";
    g.itymkq = 1;
    g.axmin = 0;
    g.axmax = 950;
    PECHSAS(2);
    g.itymkq = 4;
    g.axmin = 0.002f;
    g.axmax = 0.009f;
    PECHSAS(2);

    struct Expected {
        std::string text;
        int x, y, escapement; // x, y of the titles (the labels' places are checked on the picture below)
        bool label;
    };
    // Titles on (460 - 40 + 20) / 0.8, the ordinate's at x (70 - 30 - 20) / 0.8, halves to even.
    const std::vector<Expected> expected = {
        {"0.00", 0, 0, -900, true},
        {"0.20", 0, 0, -900, true},
        {"0.40", 0, 0, -900, true},
        {"0.60", 0, 0, -900, true},
        {"0.80", 0, 0, -900, true},
        {"Q", 358, 550, 0, false},
        {"Å", 395, 550, 0, false},
        {"-1", 408, 538, 0, false},
        {"* 1.E+3", 451, 550, 0, false},
        {"4.00", 0, 0, 0, true},
        {"6.00", 0, 0, 0, true},
        {"8.00", 0, 0, 0, true},
        {"Intensity /0.001", 25, 236, 900, false},
    };
    const auto& log = graphTexts();
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(log[i].text, expected[i].text);
        if (!expected[i].label) {
            EXPECT_EQ(log[i].x, expected[i].x);
            EXPECT_EQ(log[i].y, expected[i].y);
        }
        // Labels are placed by their top left corner, titles by their baseline.
        EXPECT_EQ(log[i].align, expected[i].label ? gdi::TA_TOP : gdi::TA_BASELINE);
        EXPECT_EQ(log[i].font.lfEscapement, expected[i].escapement);
        EXPECT_EQ(log[i].font.lfHeight, -11);
    }
    EXPECT_EQ(form->PGraph.CurrentX, 25);
    // The picture's own font is back, so the slots' fonts can be released.
    const int fonts = gdi::liveObjects().fonts;
    makeFonts();
    EXPECT_EQ(gdi::liveObjects().fonts, fonts);
}

TEST_F(AxesDrawing, TitlesFollowTheSettingsChoicesAndTheAngleFilter) {
    makeFonts();
    axes::titleChoices().abscissa = [] { return std::string("cell_number"); };
    g.imask = 4;
    g.itymkq = 1;
    g.axmin = 0;
    g.axmax = 950;
    PECHSAS(1); // titles in pass 1 too, with slot 4
    axes::titleChoices() = {};
    EXPECT_EQ(g.sAbscissa, "cell_number");
    const auto& log = graphTexts();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "angle");
    EXPECT_EQ(log[1].text, "* 1.E+3");
    EXPECT_EQ(log[0].font.lfEscapement, 0);

    // The angle filter with "Q": no title and no unit.
    g.menuScalAbsText = "Q";
    g.axmax = 9.5f;
    PECHSAS(1);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(AxesDrawing, MapScalesGoToTheMapSurfaceAndPicture) {
    g.vdcMap = newSurface(400, 400);
    makeFonts();
    g.iaxGraph = 0;
    g.iaxMap = 1;
    g.dc = 2;
    g.ixAxis1 = 40;
    g.ixAxis2 = 340;
    g.iyAxis1 = 300;
    g.iyAxis2 = 20;
    g.itymkq = 3;
    g.axmin = 0;
    g.axmax = 128;
    PECHSAS(1);
    PECHSAS(2);
    // Step 40 (ticks 0, 40, 80, 120, no decimals); y moved down by round(1.3 * dc) = 3: the tick at 0
    // is on row 303.
    EXPECT_EQ(pixel(*g.vdcMap, 36, 303), 0u);
    EXPECT_EQ(inked(*g.vdcGraph), 0);
    const auto& log = gdi::textLog(form->pct.hDC());
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(std::stof(log[0].text), 0);
    EXPECT_TRUE(graphTexts().empty());
}

// The tick labels on the rendered pictures: each beside its tick (centred on it, a few pixels off the
// axis), whole inside its picture, at the same places whatever the screen's scale. The graph's abscissa
// with upright labels (also reaching the picture's right edge) and its ordinate; the map's with the
// picture's own font and with upright labels, its surface painted away from the picture's corner, its
// abscissa reaching the picture's right edge.
TEST_F(AxesDrawing, TickLabelsStandAtTheirTicksInsideThePicture) {
    struct Case {
        const char* what;
        bool map, vertical, fonts;
        int32_t x1, x2, y1, y2; // axis frame on the surface
        float from, to;
        int ox, oy; // where the map surface is painted (the graph's always at 1, 1)
    };
    const Case cases[] = {
        {"graph abscissa", false, false, true, 70, 642, 460, 18, 0, 950, 0, 0},
        {"graph abscissa to the edge", false, false, true, 70, 660, 460, 18, 0, 1.01f, 0, 0},
        {"graph ordinate", false, true, true, 70, 642, 460, 18, 0.002f, 0.009f, 0, 0},
        {"map abscissa, picture font", true, false, false, 40, 340, 300, 20, 0, 128, 30, 20},
        {"map abscissa to the edge", true, false, true, 40, 368, 300, 20, 0, 128, 50, 20},
        {"map ordinate", true, true, false, 40, 340, 300, 20, 0, 128, 30, 20},
    };
    g.menuScalAbsText = g.menuScalOrdiText = "none"; // no titles among the labels
    g.dc = 2;
    for (const Case& c : cases) {
        for (float ratio : {0.8f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << c.what << ", screen ratio " << ratio);
            g.screenratio = ratio;
            for (long i = 1; i <= 4; ++i)
                if (g.fontTable(i)) gdi::DeleteObject(g.fontTable(i)), g.fontTable(i) = 0;
            if (c.fonts) makeFonts();
            forms::PictureBox& box = c.map ? form->pct : form->PGraph;
            box.Cls();
            g.iaxGraph = c.map ? 0 : 1;
            g.iaxMap = c.map ? 1 : 0;
            std::shared_ptr<dataVirtualDC>& surface = c.map ? g.vdcMap : g.vdcGraph;
            surface = newSurface(c.map ? 400 : 660, c.map ? 400 : 660);
            g.ipc1x = c.ox;
            g.ipc1y = c.oy;
            const int ox = c.map ? c.ox : axes::kGraphOrigin, oy = c.map ? c.oy : axes::kGraphOrigin;
            g.ixAxis1 = c.x1;
            g.ixAxis2 = c.x2;
            g.iyAxis1 = c.y1;
            g.iyAxis2 = c.y2;
            g.itymkq = c.vertical ? 3 : 1;
            g.axmin = c.from;
            g.axmax = c.to;
            PECHSAS(1);
            surface->PaintMapToDC(box.hDC(), ox, oy);
            PECHSAS(2);

            const QImage& image = box.image();
            EXPECT_GE(label_ink::expectLabelsAtTicks(image, c.vertical, ox + c.x1, oy + c.y1, ox + c.x2), 3u);
        }
    }
}

// Where a label goes for a tick: centred beside it, a turned text's reference point at the corner it
// hangs from, moved inside the picture at its edges, and none for a tick off the picture.
TEST(AxesLabelPlace, BesideTheTickAndInsideThePicture) {
    struct Case {
        bool horizontal;
        int32_t x, y, w, h, escapement;
        axes::LabelPlace place;
    };
    const Case cases[] = {
        {true, 100, 50, 20, 12, 0, {true, 90, 60, 90, 60, 20, 12}},
        {true, 100, 50, 20, 12, -900, {true, 105, 60, 94, 60, 12, 20}},
        {true, 100, 50, 20, 12, 900, {true, 94, 79, 94, 60, 12, 20}},
        {false, 100, 50, 20, 12, 0, {true, 70, 44, 70, 44, 20, 12}},
        {true, 195, 50, 20, 12, 0, {true, 178, 60, 178, 60, 20, 12}},  // right edge, 2 pixels kept
        {true, 3, 50, 20, 12, 0, {true, 2, 60, 2, 60, 20, 12}},        // left edge
        {true, 100, 190, 20, 12, 0, {true, 90, 186, 90, 186, 20, 12}}, // bottom edge
        {false, 25, 1, 20, 12, 0, {true, 2, 2, 2, 2, 20, 12}},         // left and top edges
        {true, 200, 50, 20, 12, 0, {}},                                // tick off the picture
        {true, 100, -1, 20, 12, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " escapement " << c.escapement);
        const axes::LabelPlace p =
            axes::tickLabelPlace(c.horizontal, c.x, c.y, c.w, c.h, c.escapement, 200, 200);
        EXPECT_EQ(p.shown, c.place.shown);
        if (!p.shown) continue;
        EXPECT_EQ(p.x, c.place.x);
        EXPECT_EQ(p.y, c.place.y);
        EXPECT_EQ(p.left, c.place.left);
        EXPECT_EQ(p.top, c.place.top);
        EXPECT_EQ(p.width, c.place.width);
        EXPECT_EQ(p.height, c.place.height);
    }
    EXPECT_EQ(axes::keepInside(10, 300, 200), 0); // longer than the picture
}

TEST_F(AxesDrawing, RenderedAxisSet) {
    g.imask = 3;
    g.menuScalAbsText = "Q";
    g.menuScalOrdiText = "Intensity";
    g.iticks = 1;
    g.igrid = 1;
    auto draw = [](int16_t kind, float a, float b, int16_t pass) {
        g.itymkq = kind;
        g.axmin = a;
        g.axmax = b;
        PECHSAS(pass);
    };
    draw(1, 0, 950, 1);
    draw(3, 0.002f, 0.009f, 1);
    forms::PictureBox& box = form->PGraph;
    g.vdcGraph->PaintMapToDC(box.hDC(), 1, 1);
    makeFonts();
    draw(1, 0, 950, 2);
    draw(4, 0.002f, 0.009f, 2);

    const std::string png = dir + "tmp/axes.png";
    ASSERT_TRUE(box.image().save(QString::fromStdString(png)));
    // The labels are drawn: dark pixels below the abscissa, where the surface has none.
    int dark = 0;
    for (int y = 470; y < 560; ++y)
        for (int x = 60; x < 620; ++x) dark += qGray(box.image().pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
}

} // namespace
