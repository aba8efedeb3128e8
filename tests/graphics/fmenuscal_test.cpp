#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/history.h"
#include "app/numeric_text.h"
#include "graphics/axes.h"
#include "graphics/fmenuscal.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

const std::string kLimits = "Error in limits: start > end";
const std::string kInvalid = "There is an invalid character:  ";

// The argument lines of the "GRAPHparameters" records of a history text.
std::vector<std::string> graphLines(const std::string& text) {
    std::vector<std::string> lines, found;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "GRAPHparameters") found.push_back(lines[i + 1]);
    return found;
}

// One-dimensional data of 100 points, Q from 0.001 to 0.1 and an intensity falling as 1000 / n, after
// the start-up; the filter applied once, which lays the first graph out with its settings.
class GraphSettings : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        g.iHelpBeg = 0;
        g.iOldProcess = 0;
        g.iDemo = 0;
        g.idimf = g.idimformat = 1;
        g.nx = 100;
        g.ny = 1;
        g.inxny = 100;
        // As the reading of a curve leaves it.
        g.graphX.redim(0, 11520);
        for (long i = 1; i <= 100; ++i) {
            const float q = 0.001f * i, v = 1000.0f / i;
            g.graphX(i) = g.absPoint(i) = g.xPix(i) = q;
            g.xnt(i) = static_cast<float>(i);
            g.absPix(i) = static_cast<double>(i);
            g.amt(i) = v;
            g.aPix(i) = v;
            g.rnt(i) = 1;
            g.jfnt(i) = 1;
        }
        g.ndlu = 1;
        g.negMsgShown = 1;
        FFilter& filter = forms::form<FFilter>();
        filter.CFilter.Text("rectangle_H");
        filter.CFilter_Click();
        for (int i = 0; i < 4; ++i) filter.Tfilter[i].Text(i == 1 ? "100" : "1");
        EXPECT_EQ(filter.FCOK_f(), FFilter::kApplied);
        filter.Hide();
        w = &forms::form<FMenuScal>();
        forms::clearMessages();
        mark();
    }

    void mark() {
        historyBefore = readTextFile(g.histoPath);
        fastBefore = readTextFile(g.fastPath);
    }
    std::vector<std::string> recorded() const {
        return graphLines(readTextFile(g.histoPath).substr(historyBefore.size()));
    }
    std::vector<std::string> recordedFast() const {
        return graphLines(readTextFile(g.fastPath).substr(fastBefore.size()));
    }

    static void enter(forms::TextBox& box, const std::string& text) {
        box.Text(text);
        int key = 13;
        box.onKeyPress(key);
    }
    void chooseAbscissa(const std::string& text) {
        w->ComboScalAbs.Text(text);
        w->ComboScalAbs_Click();
    }
    void chooseOrdinate(const std::string& text) {
        w->ComboScalOrdi.Text(text);
        w->ComboScalOrdi_Click();
    }

    FMenuScal* w = nullptr;
    std::string historyBefore, fastBefore;
};

} // namespace

// ---- The record line

// Older records kept the blanks of the font name, which shifted every later field: the name takes
// what lies between the eight fields before it and the eight after it.
TEST(GraphParametersLine, AFontNameWithBlanksKeepsTheFieldsAfterIt) {
    const std::string head = "0 128 0 1000 cell_number Intensity 2 3. ";
    const struct {
        std::string rest;
        const char *font, *style, *size;
        int16_t ierrbar, ibacksub;
        const char *qext, *subpix;
    } cases[] = {
        {"MS Sans Serif normal 8 1 1 OFF OFF 0 0", "MS Sans Serif", "normal", "8", 1, 1, "OFF", "OFF"},
        {"MS Sans Serif bold 10 0 1 ON OFF 0 0 ", "MS Sans Serif", "bold", "10", 0, 1, "ON", "OFF"},
        {"MS Sans Serif bold 10 0 1  ON 0 0", "MS Sans Serif", "bold", "10", 0, 1, "OFF", "OFF"},
        {"MS_Sans_Serif normal 8 1 0 ON ON 0 0", "MS Sans Serif", "normal", "8", 1, 0, "ON", "ON"},
        {"Arial normal 8 1 1 OFF ON 0 0 ", "Arial", "normal", "8", 1, 1, "OFF", "ON"},
    };
    for (const auto& c : cases) {
        const auto r = history::parseGraphParametersLine(head + c.rest);
        ASSERT_TRUE(r) << c.rest;
        EXPECT_EQ(r->ymax, "1000");
        EXPECT_EQ(r->symbolSize, "3.");
        EXPECT_EQ(r->fontName, c.font) << c.rest;
        EXPECT_EQ(r->fontStyle, c.style) << c.rest;
        EXPECT_EQ(r->fontSize, c.size) << c.rest;
        EXPECT_EQ(r->ierrbar, c.ierrbar) << c.rest;
        EXPECT_EQ(r->ibacksub, c.ibacksub) << c.rest;
        EXPECT_EQ(r->qext, c.qext) << c.rest;
        EXPECT_EQ(r->subpix, c.subpix) << c.rest;
    }
}

// A line of more fields than the layout and a font name of the list hold, or whose switches do not read
// where the layout has them, is refused with what is wrong.
TEST(GraphParametersLine, ALineTheLayoutCannotHoldIsRefused) {
    const std::string head = "0 128 0 1000 cell_number Intensity 2 3. ";
    const struct {
        std::string rest;
        const char* why;
    } cases[] = {
        {"Arial normal 8 1 1 OFF OFF 0 0 0", "has switches that do not read"},
        {"Arial normal 8 1 1 OFF OFF 0 0 0 0", "has switches that do not read"},
        // Each switch alone: error bars, background subtraction, Q extension, sub-pixels.
        {"Arial normal 8 2 1 OFF OFF 0 0", "has switches that do not read"},
        {"Arial normal 8 1 2 OFF OFF 0 0", "has switches that do not read"},
        {"Arial normal 8 1 1 on OFF 0 0", "has switches that do not read"},
        {"Arial normal 8 1 1 OFF 0 0 0", "has switches that do not read"},
        {"Liberation Sans Narrow Bold normal 8 1 1 OFF OFF 0 0", "has more fields than its layout and a font "
                                                                 "name hold"},
        {"Arial normal 8", "has too few fields"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(history::parseGraphParametersLine(head + c.rest, &why), std::nullopt) << c.rest;
        EXPECT_EQ(why, c.why) << c.rest;
    }
}

// A limit shows rounded to 2 decimals above 0.01, in seven significant digits below.
TEST(GraphParametersLine, LimitsShowRoundedAboveOneHundredth) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{1234.5678, "1234.57"},
                 {0.005f, "0.005"},
                 {-0.004, "-0.004"},
                 {0.01, "0.01"},
                 {-6.907755, "-6.91"},
                 {100, "100"},
                 {0, "0"},
                 {0.5f, "0.5"},
                 // Below 0.01 seven significant digits, whether the limit is a single or not.
                 {-0.0039500000246334823, "-0.00395"},
                 {-0.0094285714285714303, "-0.009428571"},
                 {1.0 / 30000, "3.333333E-05"},
                 {1e-50, "1E-50"}};
    for (const auto& c : cases) EXPECT_EQ(limitText(c.v), c.text) << c.v;
}

// ---- The window

TEST_F(GraphSettings, TheFirstCurvesOfOneDimensionalDataAreShownInQWithTheirRange) {
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->ComboScalAbs.Text(), "Q");
    EXPECT_EQ(w->ComboScalOrdi.Text(), "Intensity");
    EXPECT_EQ(g.iscalAbs, 1);
    EXPECT_EQ(g.iiq, 2);
    EXPECT_EQ(g.iscalOrdi, 1);
    // The curve's own range, with a margin below its 0: no stored intensity limits existed yet. Its Q range
    // starts 5 % of its span below its first point (0.001).
    EXPECT_FLOAT_EQ(static_cast<float>(g.xmin), -0.00395f);
    EXPECT_FLOAT_EQ(static_cast<float>(g.ymin), -110);
    EXPECT_FLOAT_EQ(static_cast<float>(g.ymax), 1100);
    EXPECT_FLOAT_EQ(static_cast<float>(g.xmax), 0.11f);
    const std::string line = "-0.00395 0.11 -110 1100 Q Intensity 2 3. Arial normal 8 1 1 OFF OFF 0 0";
    EXPECT_EQ(graphLines(readTextFile(g.histoPath)), std::vector<std::string>{line});
    EXPECT_EQ(g.GraphParamSeq, line);
    EXPECT_EQ(g.GraphParamSeq2, line);
}

namespace {

struct Shown {
    double xmin, xmax, ymin, ymax;
    int16_t iscalAbs, iscalOrdi, penWidth, fontName, fontSize, ierrbar, ibacksub;
    int32_t iiq;
    float symbsize;
    std::string fontStyle, qext, subpix, abscissa, ordinate;
    bool operator==(const Shown&) const = default;
};

Shown shown(const FMenuScal& w) {
    return {g.xmin,
            g.xmax,
            g.ymin,
            g.ymax,
            g.iscalAbs,
            g.iscalOrdi,
            g.penWidth,
            g.fontName,
            g.fontSize,
            g.ierrbar,
            g.ibacksub,
            g.iiq,
            g.symbsize,
            g.fontStyle,
            g.qext,
            g.subpix,
            w.ComboScalAbs.Text(),
            w.ComboScalOrdi.Text()};
}

} // namespace

// A log-log graph with its own font, symbols and ordinate limits, recorded by OK and replayed: the
// replay shows the same graph and writes the same line again (history and fast-start files), for a
// font name with blanks too and for the older form of the line that kept those blanks.
TEST_F(GraphSettings, ARecordReplaysToTheSameGraph) {
    for (const std::string font : {"Arial", "MS Sans Serif"}) {
        SCOPED_TRACE(font);
        g.iOldProcess = 0;
        mark();
        chooseAbscissa("ln(Q)");
        chooseOrdinate("ln(I)");
        w->ComboFontName.Text(font);
        w->ComboFontStyle.Text("bold");
        w->ComboFontStyle_Click();
        w->TFontSize.Text("10");
        w->TSymbWidth.Text("3");
        w->TSymbSize.Text("4.5");
        w->CErrorBars_Click();
        w->CScalOK_Click();
        enter(w->TxtXmin, "-6");
        enter(w->TxtXmax, "-3");
        w->CScalOK_Click();
        enter(w->TxtYMin, "0.5");
        enter(w->TxtYMax, "8");
        w->CScalOK_Click();
        const std::vector<std::string> lines = recorded();
        ASSERT_EQ(lines.size(), 3u);
        const std::string line = lines[2];
        EXPECT_EQ(history::fieldsOf(line).size(), 17u) << line;
        EXPECT_EQ(line.substr(0, 11), "-6 -3 0.5 8");
        EXPECT_EQ(g.xmin, -6);
        EXPECT_EQ(g.xmax, -3);
        EXPECT_EQ(g.ymin, 0.5);
        EXPECT_EQ(g.ymax, 8);
        const Shown fresh = shown(*w);
        EXPECT_EQ(fresh.fontName, font == "Arial" ? 2 : 1);

        std::string old = line; // the blanks of the name, as older records hold them
        for (size_t at; (at = old.find("MS_Sans_Serif")) != std::string::npos;) old.replace(at, 13, font);
        for (const std::string& replayed : {line, old}) {
            // Something else shown first.
            g.iOldProcess = 0;
            chooseAbscissa("cell_number");
            chooseOrdinate("Intensity");
            w->ComboFontName.Text("Symbol");
            w->TSymbSize.Text("2");
            w->CErrorBars_Click();
            w->CScalOK_Click();
            ASSERT_NE(shown(*w), fresh);

            g.iOldProcess = 1;
            g.graphZone = "Graph"; // the plotting area clicked last: the record brings its font all the same
            mark();
            forms::clearMessages();
            EXPECT_EQ(replayGraphParamsRecord(replayed), 0);
            EXPECT_TRUE(forms::shownMessages().empty());
            EXPECT_EQ(recorded(), std::vector<std::string>{line});
            EXPECT_EQ(recordedFast(), std::vector<std::string>{line});
            EXPECT_FALSE(w->Visible());
            EXPECT_EQ(shown(*w), fresh);
        }
    }
}

namespace {

// What a graph drawing leaves: its limits and the symbols it placed.
struct Drawn {
    double xmin, xmax, ymin, ymax;
    std::vector<float> x, y;
    std::vector<int32_t> idx;
    bool operator==(const Drawn&) const = default;
};

Drawn drawn() {
    Drawn d{g.xmin, g.xmax, g.ymin, g.ymax, {}, {}, {}};
    for (int i = 1; i <= g.ptCount; ++i) {
        d.x.push_back(g.ptX(i));
        d.y.push_back(g.ptY(i));
        d.idx.push_back(g.ptIdx(i));
    }
    return d;
}

} // namespace

// Limits typed with three decimals go into the records as typed, and the replay, the fast start's copy
// and the serial run draw the graph over them again: the same limits, the same points. Only the boxes
// show them rounded, and a box left as shown stands for the limit behind it, not for its text.
TEST_F(GraphSettings, TypedLimitsAreRecordedAsTypedAndDrawnAgainOnEveryPath) {
    w->Show();
    enter(w->TxtXmin, "0.015");
    enter(w->TxtXmax, "0.085");
    ASSERT_EQ(w->CScalOK_f(), 0);
    w->Show();
    enter(w->TxtYMin, "2.125");
    enter(w->TxtYMax, "987.625");
    ASSERT_EQ(w->CScalOK_f(), 0);
    const Drawn typed = drawn();
    EXPECT_EQ(typed.xmin, 0.015f);
    EXPECT_EQ(typed.xmax, 0.085f);
    EXPECT_EQ(typed.ymin, 2.125f);
    EXPECT_EQ(typed.ymax, 987.625f);
    ASSERT_GT(typed.x.size(), 50u);
    EXPECT_EQ(w->TxtXmin.Text(), "0.01");
    const std::vector<std::string> lines = recorded();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 22), "0.015 0.085 -110 1100 ");
    const std::string line = lines[1];
    EXPECT_EQ(line.substr(0, 29), "0.015 0.085 2.125 987.625 Q I");
    EXPECT_EQ(recordedFast(), lines);
    EXPECT_EQ(g.GraphParamSeq2, line);

    // The ordinate edited again while the abscissa boxes show their limits rounded: those stay.
    w->Show();
    g.graphZone = "abscissa";
    g.iScaleEdit = 1;
    ASSERT_EQ(w->CScalOK_f(), 0);
    EXPECT_EQ(drawn(), typed);
    EXPECT_EQ(recorded().back(), line);

    auto showSomethingElse = [&] {
        g.iOldProcess = 0;
        w->Show();
        enter(w->TxtXmin, "0.002");
        enter(w->TxtXmax, "0.05");
        ASSERT_EQ(w->CScalOK_f(), 0);
        ASSERT_NE(drawn(), typed);
    };
    showSomethingElse();
    g.iOldProcess = 1;
    EXPECT_EQ(replayGraphParamsRecord(line), 0);
    EXPECT_EQ(drawn(), typed);

    showSomethingElse();
    g.iOldProcess = 1;
    g.GraphParamSeq = "";
    g.GraphParamSeq2 = line;
    EXPECT_EQ(serialGraphParamsStep(), 0);
    EXPECT_EQ(drawn(), typed);
    EXPECT_EQ(w->TxtXmax.Text(), "0.09");
    EXPECT_TRUE(forms::shownMessages().empty());
}

// A limit typed in the exponent form is the single its text stands for, the largest one included: the
// graph takes it, the record gives it back, and its replay draws it again. The character check rebuilds
// such a text in seven digits, which made 3.4028235E+38 the single below and 3.402823E+38 another one
// again. A text beyond the singles is refused with the check's message. The ordinate drawn to such a limit
// has its tick labels in the hundreds under the multiplier of their magnitude, never a long digit string.
TEST_F(GraphSettings, ALimitTypedIsTheSingleItsTextStandsFor) {
    const struct {
        const char* typed;
        const char* title;
    } rows[] = {{"3.4028235E+38", "Intensity /1E+36"},
                {"3.402823E+38", "Intensity /1E+36"},
                {"1.2345678E+20", "Intensity /1E+18"},
                {"4.5E6", "Intensity /1000."}};
    for (const auto& [typed, title] : rows) {
        SCOPED_TRACE(typed);
        forms::clearMessages();
        mark();
        w->Show();
        enter(w->TxtYMin, "0");
        const size_t printed = gdi::textLog(forms::form<Form3>().PGraph.hDC()).size();
        enter(w->TxtYMax, typed);
        ASSERT_EQ(w->CScalOK_f(), 0);
        EXPECT_TRUE(forms::shownMessages().empty());
        std::vector<std::string> texts, labels;
        const auto& log = gdi::textLog(forms::form<Form3>().PGraph.hDC());
        for (size_t i = printed; i < log.size(); ++i) {
            texts.push_back(log[i].text);
            if (log[i].text.find_first_not_of("0123456789.-") == std::string::npos)
                labels.push_back(log[i].text);
        }
        EXPECT_NE(std::find(texts.begin(), texts.end(), title), texts.end()) << testing::PrintToString(texts);
        EXPECT_GE(labels.size(), 6u) << testing::PrintToString(texts);
        for (const std::string& label : labels) EXPECT_LE(label.size(), 7u) << label;
        const float single = std::strtof(typed, nullptr);
        EXPECT_EQ(g.ymax, static_cast<double>(single));
        ASSERT_EQ(recorded().size(), 1u);
        const std::vector<std::string> fields = history::fieldsOf(recorded()[0]);
        EXPECT_EQ(std::strtof(fields[3].c_str(), nullptr), single) << fields[3];
        // The record replayed over other limits.
        enter(w->TxtYMax, "500");
        ASSERT_EQ(w->CScalOK_f(), 0);
        g.iOldProcess = 1;
        EXPECT_EQ(replayGraphParamsRecord(recorded()[0]), 0);
        g.iOldProcess = 0;
        EXPECT_EQ(g.ymax, static_cast<double>(single));
    }
    forms::clearMessages();
    w->Show();
    enter(w->TxtYMax, "3.4028236E+38");
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{std::string(kBeyondSingleRange) + ":  3.4028236E+38"});
    EXPECT_EQ(g.ymax, static_cast<double>(std::strtof("4.5E6", nullptr)));
}

// The ordinate choice sets the ordinate limit state and forces the abscissa where it needs one. Intensity
// limits never typed are computed afresh (state 0): the curves may have changed under another ordinate.
TEST_F(GraphSettings, TheOrdinateChoiceSetsTheLimitStateAndTheAbscissa) {
    const struct {
        const char* ordinate;
        const char* abscissaBefore;
        bool replay;
        int16_t iscalOrdi, iylim;
        const char* abscissa;
        int16_t iscalAbs;
        bool typed = true;
    } cases[] = {
        {"Intensity", "Q", true, 1, 3, "Q", 1},
        {"Intensity", "Q", false, 1, 1, "Q", 1},
        {"Intensity", "Q", false, 1, 0, "Q", 1, false},
        {"I*I", "1/Q", false, 2, 2, "1/Q", 5},
        {"1/I", "Q", false, 3, 2, "Q", 1},
        {"ln(I)", "ln(Q)", false, 4, 2, "ln(Q)", 7},
        {"Zimm__1/I=f(Q*Q)", "Q", false, 5, 2, "Q*Q", 2},
        {"Kratky_Q*Q*I=f(Q)", "Q*Q", false, 6, 2, "Q", 1},
        {"Q*Q*I=f(Q*Q)", "1/Q", false, 7, 2, "Q*Q", 2},
        {"", "Q", false, 8, 2, "Q*Q", 2},
        {"no such ordinate", "Q", false, 8, 2, "Q*Q", 2}, // the code in force stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ordinate);
        g.xminS(1) = 0;
        g.xmaxS(1) = 100;
        g.xminS(2) = 0.001;
        g.xmaxS(2) = 0.11;
        g.yminS(1) = 1;
        g.ymaxS(1) = 1100;
        g.ylimTyped(1) = c.typed;
        g.iOldProcess = c.replay ? 1 : 0;
        g.graphParKey = c.replay ? "GRAPHparameters" : " ";
        w->TxtYMin.Text("2");
        w->TxtYMax.Text("500");
        chooseAbscissa(c.abscissaBefore);
        chooseOrdinate(c.ordinate);
        EXPECT_EQ(g.iscalOrdi, c.iscalOrdi);
        EXPECT_EQ(g.iylim, c.iylim);
        EXPECT_EQ(w->ComboScalAbs.Text(), c.abscissa);
        EXPECT_EQ(g.iscalAbs, c.iscalAbs);
        EXPECT_EQ(g.iiq, 2);
        EXPECT_EQ(g.iregs, 2);
        EXPECT_EQ(g.xmin, 0.001);
        if (c.iscalOrdi == 1) {
            EXPECT_EQ(g.ymin, c.replay ? 2 : 1);
            EXPECT_EQ(w->TxtYMax.Text(), c.replay ? "500" : "1100");
        }
    }
    EXPECT_EQ(g.yminS(3), 2);
    EXPECT_EQ(g.ymaxS(3), 500);

    // "cell_number" keeps limits still to be computed; stored limits never computed are computed afresh.
    g.iregs = 0;
    chooseAbscissa("cell_number");
    EXPECT_EQ(g.iregs, 0);
    EXPECT_EQ(g.iiq, 1);
    g.iregs = 3;
    chooseAbscissa("cell_number");
    EXPECT_EQ(g.iregs, 2);
    chooseAbscissa("ln(Q)");
    chooseAbscissa("Qz"); // no such abscissa: the code in force stays
    EXPECT_EQ(g.iscalAbs, 7);
    g.xminS(2) = g.xmaxS(2) = 0;
    chooseAbscissa("Q");
    EXPECT_EQ(g.iregs, 0);
    g.yminS(1) = g.ymaxS(1) = 0;
    g.iOldProcess = 0;
    chooseOrdinate("Intensity");
    EXPECT_EQ(g.iylim, 0);
}

// Limits that do not increase never reach the graph: the edited pair at OK, a value typed into a box,
// and a replayed record.
TEST_F(GraphSettings, LimitsThatDoNotIncreaseAreRefusedOnEveryPath) {
    const std::string before = readTextFile(g.histoPath);
    w->Show();
    const struct {
        forms::TextBox *low, *high;
        const char *lo, *hi;
    } cases[] = {{&w->TxtXmin, &w->TxtXmax, "0.05", "0.05"},
                 {&w->TxtYMin, &w->TxtYMax, "600", "20"},
                 {&w->TxtXmin, &w->TxtXmax, "0.2", "0.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lo);
        forms::clearMessages();
        enter(*c.low, c.lo);
        enter(*c.high, c.hi);
        EXPECT_EQ(w->CScalOK_f(), FMenuScal::kRefused);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{kLimits});
        EXPECT_TRUE(w->Visible());
        EXPECT_LT(g.xmin, g.xmax);
        EXPECT_LT(g.ymin, g.ymax);
    }
    // A start typed beyond the end in force waits for OK rather than reaching the graph.
    EXPECT_FLOAT_EQ(static_cast<float>(g.xmin), 0.05f);
    enter(w->TxtYMin, "5000");
    EXPECT_EQ(g.ymin, 600);
    EXPECT_EQ(g.iScaleEdit, 2);
    EXPECT_EQ(readTextFile(g.histoPath), before);

    // A replayed record is taken whole or not at all: one field its box refuses, or a pair out of order,
    // and it says which, changes nothing and records nothing.
    g.iOldProcess = 1;
    const std::string tail = " Q Intensity 2 3. Arial bold 8 1 1 OFF OFF 0 0";
    const struct {
        std::string line, message;
    } refused[] = {
        {"0.1 0.01 5 900" + tail, kLimits + "\n\rXmin=0.1  Xmax=0.01"},
        {"0 1 7 7" + tail, kLimits + "\n\rYmin=7  Ymax=7"},
        {"0.01 1e39 5 900" + tail, "Xmax=1e39: this is not a number from -3.4028235E+38 to 3.4028235E+38"},
        {"0.01 0.1 NaN 900" + tail, "Ymin=NaN: this is not a number"},
        {"0.01  5 900" + tail, "Xmax=: this is not a number"},
        {"0.01 0.1 5 900 Q Intensity 2.5 3. Arial bold 8 1 1 OFF OFF 0 0",
         "Symbol + line width 2.5: this is not a whole number from 1 to 100"},
        {"0 1 7 7 Q", "The GRAPHparameters line has too few fields"},
    };
    const double x0 = g.xmin, x1 = g.xmax, y0 = g.ymin, y1 = g.ymax;
    const std::string style = g.fontStyle;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        forms::clearMessages();
        mark();
        EXPECT_EQ(replayGraphParamsRecord(c.line), FMenuScal::kRefused);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0].rfind(c.message, 0), 0u) << forms::shownMessages()[0];
        EXPECT_EQ(g.xmin, x0);
        EXPECT_EQ(g.xmax, x1);
        EXPECT_EQ(g.ymin, y0);
        EXPECT_EQ(g.ymax, y1);
        EXPECT_EQ(g.fontStyle, style);
        EXPECT_TRUE(recorded().empty());
        EXPECT_TRUE(recordedFast().empty());
    }
}

// Every box takes a number only, with the program's message; a refused text gives the box back its
// value in force, which stays.
TEST_F(GraphSettings, TheBoxesTakeNumbersOnly) {
    const struct {
        forms::TextBox FMenuScal::*box;
        const char* text;
        std::string message, shownAfter;
    } cases[] = {
        {&FMenuScal::TSymbSize, "abc", kInvalid + "c\n\rabc", "3"},
        {&FMenuScal::TSymbSize, "-1", "The value -1 is not a number from 0 to 100", "3"},
        {&FMenuScal::TSymbWidth, "2.5", "The value 2.5 is not a whole number from 1 to 100", "2"},
        {&FMenuScal::TSymbWidth, "0", "The value 0 is not a whole number from 1 to 100", "2"},
        {&FMenuScal::TxtXmin, "1,5", kInvalid + ",\n\r1,5", "-0.00395"},
        {&FMenuScal::TxtYMax, "1-2", "This is not a number:  1-2", "1100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        forms::clearMessages();
        enter(w->*c.box, c.text);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ((w->*c.box).Text(), c.shownAfter);
    }
    EXPECT_EQ(g.symbsize, 3.0f);
    EXPECT_EQ(g.penWidth, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(g.xmin), -0.00395f);
    EXPECT_EQ(g.ymax, 1100);

    // OK checks the boxes it takes: a refused one keeps the window open with nothing changed.
    forms::clearMessages();
    w->Show();
    w->TFontSize.Text("8.5");
    w->TSymbSize.Text("6");
    EXPECT_EQ(w->CScalOK_f(), FMenuScal::kRefused);
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{"The value 8.5 is not a whole number from 1 to 200"});
    EXPECT_EQ(w->TFontSize.Text(), "8");
    EXPECT_EQ(g.fontSize, 8);
    EXPECT_EQ(g.symbsize, 3.0f);
    EXPECT_TRUE(w->Visible());
    // The exponent form is a number; OK takes the symbol boxes as they show.
    enter(w->TSymbSize, "1E1");
    EXPECT_EQ(g.symbsize, 10.0f);
    w->TSymbSize.Text("6");
    EXPECT_EQ(w->CScalOK_f(), 0);
    EXPECT_EQ(g.symbsize, 6.0f);
    EXPECT_FALSE(w->Visible());
}

// A limit the graph computed shows in a short text whatever its value: two decimals above 0.01, seven
// significant digits below, not the fifteen of a double that is no single. The box left as it shows stands
// for the limit computed, which OK keeps.
TEST_F(GraphSettings, AComputedLimitShowsShortAndStandsForItself) {
    // 1/I of the curve whose highest intensity is 700: the lower limit 1.1 / 700 - 0.011 lies below 0.01.
    g.amt(1) = g.aPix(1) = 700;
    w->Show();
    chooseOrdinate("1/I");
    ASSERT_EQ(w->CScalOK_f(), 0);
    openGraphSettings("ordinate");
    const double computed = -0.0094285714285714303;
    EXPECT_EQ(g.ymin, computed);
    EXPECT_EQ(w->TxtYMin.Text(), "-0.009428571");
    EXPECT_EQ(w->TxtYMax.Text(), "0.11");
    ASSERT_EQ(w->CScalOK_f(), 0);
    EXPECT_EQ(g.ymin, computed);
}

// Every OK is recorded in the history file and is the latest line a serial run plays; the fast-start
// file takes it in a fresh run and in a replay, not in a fast start. A serial run records the step on
// every OK that went through.
TEST_F(GraphSettings, OKRecordsByRunMode) {
    const std::string first = g.GraphParamSeq;
    g.nseqrank = 1;
    chooseOrdinate("1/I");
    w->CScalOK_Click();
    chooseOrdinate("ln(I)");
    w->CScalOK_Click();
    const std::vector<std::string> lines = recorded();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_EQ(recordedFast(), lines);
    EXPECT_EQ(g.GraphParamSeq, first);
    EXPECT_EQ(g.GraphParamSeq2, lines[1]);
    EXPECT_EQ(g.istepSeq, 3);
    EXPECT_EQ(read("datv/store_seq.txt"), "GRAPHparameters\r\nGRAPHparameters\r\n");
    // A refused OK records nothing.
    enter(w->TxtYMin, "9");
    enter(w->TxtYMax, "1");
    w->CScalOK_Click();
    EXPECT_EQ(recorded().size(), 2u);
    EXPECT_EQ(read("datv/store_seq.txt"), "GRAPHparameters\r\nGRAPHparameters\r\n");

    for (const int16_t mode : {int16_t(1), int16_t(3), int16_t(4)}) {
        SCOPED_TRACE(mode);
        g.iOldProcess = mode;
        mark();
        w->TxtYMin.Text("0");
        w->CScalOK_f();
        ASSERT_EQ(recorded().size(), 1u);
        EXPECT_EQ(recordedFast().size(), mode == 1 ? 1u : 0u);
        EXPECT_EQ(g.GraphParamSeq2, recorded()[0]);
    }
    EXPECT_EQ(g.GraphParamSeq, first);
}

TEST_F(GraphSettings, SwitchesAndTheCloseBox) {
    const struct {
        int16_t before, after;
        const char* caption;
    } detailed[] = {
        {3, 3, "detailed drawing"}, {2, 10, "detailed_drawing_on"}, {10, 0, "detailed_drawing_off"}};
    for (const auto& c : detailed) {
        g.ifunccurves = c.before;
        w->Cdetdraw_Click();
        EXPECT_EQ(g.ifunccurves, c.after);
        EXPECT_EQ(w->Cdetdraw.Caption(), c.caption);
    }
    g.MP = 2;
    Form3& f = forms::form<Form3>();
    w->CBackSub_Click();
    EXPECT_EQ(g.ibacksub, 0);
    EXPECT_EQ(w->CBackSub.Caption(), "background_substraction_off");
    EXPECT_FALSE(f.Lbacksub.Visible());
    w->CBackSub_Click();
    EXPECT_TRUE(f.Lbacksub.Visible());

    // Closed with its close box, the window comes back with the settings in force.
    chooseAbscissa("Q*Q");
    chooseOrdinate("ln(I)");
    enter(w->TSymbSize, "5");
    w->Cgrid_Click();
    w->CErrorBars_Click();
    w->ComboFontName.Text("Symbol");
    EXPECT_EQ(w->CScalOK_f(), 0);
    forms::unload<FMenuScal>();
    forms::collectUnloaded();
    EXPECT_EQ(g.menuScalAbsText, "Q*Q");
    w = &forms::form<FMenuScal>();
    EXPECT_EQ(w->ComboScalAbs.Text(), "Q*Q");
    EXPECT_EQ(w->ComboScalOrdi.Text(), "ln(I)");
    EXPECT_EQ(w->TSymbSize.Text(), "5");
    EXPECT_EQ(w->ComboFontName.Text(), "Symbol");
    EXPECT_EQ(w->Cgrid.Caption(), "grid_on");
    EXPECT_EQ(w->CErrorBars.Caption(), "error_bars_off");
    EXPECT_EQ(w->Cticks.Caption(), "small ticks off");
    // The graph is titled after the list.
    ASSERT_TRUE(axes::titleChoices().abscissa);
    EXPECT_EQ(axes::titleChoices().abscissa(), "Q*Q");
}

// The settings zones of the graph open the window preset with the axes last drawn and the limits.
TEST_F(GraphSettings, OpenedFromAGraphZone) {
    forms::unload<FMenuScal>();
    forms::collectUnloaded();
    g.graphZone = "Graph"; // made while the plotting area was the zone: its boxes hidden
    w = &forms::form<FMenuScal>();
    EXPECT_FALSE(w->TxtXmin.Visible());

    g.iregs = 3;
    g.iylim = 3;
    g.sAbscissa = "1/Q";
    g.sOrdinate = "ln(I)";
    g.xmin = 0.004;
    g.xmax = 1234.5678;
    g.ymin = 0.004;
    g.ymax = 250;
    EXPECT_EQ(openGraphSettings("coordinates"), 0);
    EXPECT_EQ(g.graphZone, "coordinates");
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(w->TxtXmin.Visible());
    EXPECT_TRUE(w->TFontSize.Visible());
    EXPECT_EQ(w->ComboFontName.ListCount(), 3);
    EXPECT_EQ(w->ComboScalAbs.ListCount(), 5);
    EXPECT_EQ(w->ComboScalOrdi.ListCount(), 7);
    EXPECT_EQ(w->ComboScalAbs.Text(), "1/Q");
    EXPECT_EQ(w->ComboScalOrdi.Text(), "ln(I)");
    EXPECT_EQ(w->TxtXmin.Text(), "0.004");
    EXPECT_EQ(w->TxtXmax.Text(), "1234.57");
    EXPECT_EQ(w->TxtYMin.Text(), "0");
    EXPECT_EQ(w->TxtYMax.Text(), "250");

    g.iregs = 0;
    g.iylim = 0;
    openGraphSettings("abscissa");
    EXPECT_EQ(w->ComboScalAbs.Text(), "cell_number");
    EXPECT_EQ(w->ComboScalOrdi.Text(), "Intensity");
    EXPECT_EQ(w->ComboScalAbs.ListCount(), 5); // filled once
}

// The serial run plays the first and the latest settings lines back: the limits as recorded, shown
// rounded above 0.01.
TEST_F(GraphSettings, TheSerialStepPlaysTheKeptLinesBack) {
    g.iOldProcess = 1;
    g.GraphParamSeq = "0.1234 0.5678 0.005 1234.5678 Q Intensity 3 4 MS_Sans_Serif normal 9 0 0 ON ON 0 0";
    g.GraphParamSeq2 = "";
    mark();
    EXPECT_EQ(serialGraphParamsStep(), 0);
    EXPECT_EQ(g.xmin, 0.1234f);
    EXPECT_EQ(g.xmax, 0.5678f);
    EXPECT_EQ(g.ymin, 0.005f);
    EXPECT_EQ(g.ymax, 1234.5678f);
    const std::vector<std::string> boxes = {w->TxtXmin.Text(), w->TxtXmax.Text(), w->TxtYMin.Text(),
                                            w->TxtYMax.Text()};
    EXPECT_EQ(boxes, (std::vector<std::string>{"0.12", "0.57", "0.005", "1234.57"}));
    EXPECT_EQ(g.fontName, 1);
    EXPECT_EQ(g.fontSize, 9);
    EXPECT_EQ(g.penWidth, 3);
    EXPECT_EQ(g.ierrbar, 0);
    EXPECT_EQ(g.ibacksub, 1); // the serial run takes the error bars only
    EXPECT_EQ(g.qext, "OFF");
    // The limits with the digits that give back the singles taken (1234.568 would be another single).
    EXPECT_EQ(recordedFast(),
              std::vector<std::string>{
                  "0.1234 0.5678 0.005 1234.5677 Q Intensity 3 4 MS_Sans_Serif normal 9 0 1 OFF OFF 0 0"});
    EXPECT_TRUE(forms::shownMessages().empty());
}
