#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/form1.h"
#include "graphics/graph_renderer.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

const std::string kInvalid = "There is an invalid character:  ";

std::string times(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

bool wasShown(const std::string& message) {
    const auto& m = forms::shownMessages();
    return std::find(m.begin(), m.end(), message) != m.end();
}

// The filter window on one-dimensional data of 100 points (no map to draw), after the start-up.
class FilterWindowTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        g.iHelpBeg = 0;
        g.iOldProcess = 0;
        g.iDemo = 0;
        g.idimf = 1;
        g.nx = 100;
        g.ny = 1;
        // A curve of 100 points, which the curve computation regroups after each apply.
        g.inxny = 100;
        for (long i = 1; i <= 100; ++i) {
            g.xnt(i) = static_cast<float>(i);
            g.amt(i) = 1;
            g.jfnt(i) = 1;
        }
        g.ndlu = 1;
        g.negMsgShown = 1; // the graph of no curves has said so already
        g.graph1Dset = 1;  // the first graph's settings record is not what these tests look at
        w = &forms::form<FFilter>();
        forms::clearMessages();
        historyBefore = readTextFile(g.histoPath);
        fastBefore = readTextFile(g.fastPath);
    }

    // The window made afresh, its load reading the stored definition.
    void reload() {
        forms::unload<FFilter>();
        forms::collectUnloaded();
        w = &forms::form<FFilter>();
    }
    void choose(const std::string& type) {
        w->CFilter.Text(type);
        w->CFilter_Click();
    }
    void type(const std::vector<std::string>& boxes) {
        for (size_t i = 0; i < boxes.size(); ++i) w->Tfilter[static_cast<int>(i)].Text(boxes[i]);
    }
    std::vector<std::string> boxes(int from, int to) const {
        std::vector<std::string> b;
        for (int i = from; i <= to; ++i) b.push_back(w->Tfilter[i].Text());
        return b;
    }
    std::string stored() const { return read("datv/VRQfilter.txt"); }
    // What the apply added to the history file and to the fast-start file.
    std::string recorded() const { return readTextFile(g.histoPath).substr(historyBefore.size()); }
    std::string recordedFast() const { return readTextFile(g.fastPath).substr(fastBefore.size()); }

    FFilter* w = nullptr;
    std::string historyBefore, fastBefore;
};

} // namespace

TEST_F(FilterWindowTest, TheDefinitionFileHoldsTheBoxesAsTyped) {
    const struct {
        const char* type;
        std::vector<std::string> boxes;
        std::string line;
    } cases[] = {
        {"rectangle_H", {"10", "20", "30", "40", "5"}, "rectangle_H none 0 10 20 30 40 " + times("0 ", 20)},
        // An empty used box is applied as "0 " (as the boxes the rectangle left), which the file follows
        // with its separator.
        {"sector_Radius", {"0", "90", "", "40"}, "sector_Radius none 0 0 90 0  40 " + times("0  ", 20)},
        {"oblique_rectangle", {"5", "6"}, "oblique_rectangle none 0 " + times("0 ", 24)},
    };
    for (const auto& c : cases) {
        choose(c.type);
        type(c.boxes);
        EXPECT_EQ(w->FCOK_f(), FFilter::kApplied) << c.type;
        EXPECT_EQ(stored(), c.line + "\r\n") << c.type;
    }
    // The cleared boxes show "0 ", and nothing of the oblique filter's boxes is applied.
    EXPECT_EQ(boxes(0, 1), (std::vector<std::string>{"0 ", "0 "}));
    for (int i = 0; i < 24; ++i) EXPECT_EQ(g.IXM(i), 0) << i;
    EXPECT_EQ(g.imask, 7);
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(FilterWindowTest, TheLoadReadsTheStoredLineOrTheDefault) {
    // No file yet: the default line.
    EXPECT_EQ(w->CFilter.Text(), "rectangle_H");
    EXPECT_EQ(w->CSymFilter.Text(), "none");
    EXPECT_EQ(w->TfilterR.Text(), "0");
    EXPECT_EQ(boxes(0, 3), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(g.imask, 1);
    EXPECT_EQ(w->LFilter1.Caption(), "Xmin");
    EXPECT_FALSE(w->TfilterR.Visible());

    // A leading blank and doubled blanks are taken off; the repeat count, symmetry and type are known.
    write("datv/VRQfilter.txt", " sector_Angle  X_axis 2 0  360 5 40\r\n");
    reload();
    EXPECT_EQ(g.imask, 4);
    EXPECT_EQ(g.isymfil, 1);
    EXPECT_EQ(g.nrepeat, 2);
    EXPECT_EQ(g.filterText, "sector_Angle");
    EXPECT_EQ(boxes(0, 4), (std::vector<std::string>{"0", "360", "5", "40", "0"}));
    EXPECT_EQ((std::vector<int32_t>{g.IXM(0), g.IXM(1), g.IXM(2), g.IXM(3)}),
              (std::vector<int32_t>{0, 360, 5, 40}));
    EXPECT_EQ(w->LFilter1.Caption(), "Ang_min");
    EXPECT_TRUE(w->TfilterR.Visible());

    // Three blanks leave an empty field: the box shows it empty, and a first-four box counts as 1.
    write("datv/VRQfilter.txt", "rectangle_H none 0   20 30 40\r\n");
    reload();
    EXPECT_EQ(boxes(0, 3), (std::vector<std::string>{"", "20", "30", "40"}));
    EXPECT_EQ(g.coordText(0), "1");
    EXPECT_EQ(g.IXM(0), 1);

    // Names the list does not hold load with their codes; an unknown one is no filter.
    const struct {
        const char* line;
        int16_t imask;
        bool message;
    } names[] = {
        {"spikes none 0", 8, false}, {"3_rectangles none 0 1 2 3 4", 6, false}, {"circle none 0", 0, true}};
    for (const auto& n : names) {
        write("datv/VRQfilter.txt", std::string(n.line) + "\r\n");
        forms::clearMessages();
        reload();
        EXPECT_EQ(g.imask, n.imask) << n.line;
        EXPECT_EQ(wasShown("no filter selected"), n.message) << n.line;
    }
}

// Copies of the first sector as it was loaded, in turns of a full (or, with centre symmetry, half)
// circle; the count stops at 6, and an empty box is no copy at all.
TEST_F(FilterWindowTest, TheRepeatBoxCopiesTheFirstSector) {
    write("datv/VRQfilter.txt", "sector_Radius none 0 0 60 10 50\r\n");
    reload();
    const struct {
        const char* symmetry;
        const char* repeat;
        std::vector<std::string> rows; // boxes 4 to 11
        const char* shown;
    } cases[] = {
        {"none", "3", {"120", "180", "0", "0", "240", "300", "0", "0"}, "3"},
        {"centre", "3", {"60", "120", "0", "0", "120", "180", "0", "0"}, "3"},
        {"none", "9", {"60", "120", "0", "0", "120", "180", "0", "0"}, "6"},
        {"none", "", {"0", "0", "0", "0", "0", "0", "0", "0"}, ""},
    };
    for (const auto& c : cases) {
        w->TfilterR.Text("1");
        w->Tfilter[0].Text("7");
        w->CSymFilter.Text(c.symmetry);
        w->Csymfilter_f();
        w->TfilterR.Text(c.repeat);
        EXPECT_EQ(boxes(4, 11), c.rows) << c.symmetry << " " << c.repeat;
        EXPECT_EQ(w->TfilterR.Text(), c.shown) << c.repeat;
    }
    EXPECT_EQ(g.nrepeat, 0);
    EXPECT_EQ(boxes(0, 3), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(boxes(20, 23), (std::vector<std::string>{"0", "0", "0", "0"}));

    // With six copies, a change of symmetry clears every box.
    w->TfilterR.Text("6");
    w->CSymFilter.Text("X_axis");
    w->Csymfilter_f();
    EXPECT_EQ(boxes(4, 5), (std::vector<std::string>{"0 ", "0 "}));
    EXPECT_EQ(g.isymfil, 1);
}

TEST_F(FilterWindowTest, ChoosingATypeSetsBoxesAndHeadings) {
    const struct {
        const char* type;
        int16_t imask;
        int visible;
        const char* heading;
        bool repeat;
    } cases[] = {{"rectangle_V", 2, 4, "Xmin", false},
                 {"2_rectangles", 5, 8, "Xmin", false},
                 {"m_rectangles", 6, 24, "Xmin", false},
                 {"sector_Angle", 4, 24, "Ang_min", true},
                 {"oblique_rectangle", 7, 0, "Ang_min", false}};
    for (const auto& c : cases) {
        choose(c.type);
        EXPECT_EQ(g.imask, c.imask) << c.type;
        int visible = 0;
        for (int i = 0; i < 24; ++i) visible += w->Tfilter[i].Visible();
        EXPECT_EQ(visible, c.visible) << c.type;
        EXPECT_EQ(w->LFilter1.Caption(), c.heading) << c.type;
        EXPECT_EQ(w->TfilterR.Visible(), c.repeat) << c.type;
    }
    EXPECT_TRUE(forms::shownMessages().empty());

    // A typed name is no type; every box with a bad character is reported.
    w->Tfilter[0].Text("1x");
    w->Tfilter[1].Text("-");
    choose("circle");
    EXPECT_EQ(g.imask, 0);
    EXPECT_EQ(forms::shownMessages(),
              (std::vector<std::string>{"no mask selected", kInvalid + "x\n\r1x", kInvalid + "-\n\r-"}));
}

// Texts the character table lets through but that are no numbers, and numbers beyond 16 bits, are
// refused with the message: nothing is written, recorded or recomputed, and the status says so.
TEST_F(FilterWindowTest, AnUnusableBoxIsRefused) {
    const struct {
        const char* text;
        const char* bad;
    } cases[] = {{"1a", "a"},  {"-", "-"},         {".", "."},           {"E", "E"},    {"1E", "E"},
                 {"--", "--"}, {"40000", "40000"}, {"-32769", "-32769"}, {"1 2", "1 2"}};
    choose("rectangle_H");
    for (const auto& c : cases) {
        forms::clearMessages();
        type({"1", c.text, "1", "1"});
        EXPECT_EQ(w->FCOK_f(), FFilter::kInvalidText) << c.text;
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{kInvalid + c.bad + "\n\r" + c.text})
            << c.text;
    }
    choose("sector_Radius");
    type({"0", "90", "5", "40"});
    for (const char* repeat : {"x", "70000"}) {
        forms::clearMessages();
        w->TfilterR.Text(repeat);
        EXPECT_EQ(w->FCOK_f(), FFilter::kInvalidText) << repeat;
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{kInvalid + repeat + "\n\r" + repeat});
    }
    EXPECT_FALSE(textio::isOrdinaryFile(path("datv/VRQfilter.txt")));
    EXPECT_EQ(recorded(), "");
    EXPECT_NE(g.icod, 3);
}

// A comma typed in a box, the decimal separator of many a locale, is named with its box; in a replayed
// "Filter" record with its field of the line too. Nothing is applied.
TEST_F(FilterWindowTest, ACommaInABoxNamesTheBoxAndItsField) {
    const std::string comma = " holds a comma: numbers take \".\" as their decimal separator";
    const struct {
        const char* type;
        int box; // kRepeatBox for the repeat count
        const char* text;
        std::string named;
    } cases[] = {
        {"rectangle_H", 1, "1,5", "Xmax of row 1"},
        {"sector_Radius", 6, "5,5", "Rmin of row 2"},
        {"sector_Radius", filter::kRepeatBox, "1,5", "Repeat"},
    };
    for (const bool replayed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.type) + " " + c.text + (replayed ? " replayed" : ""));
            forms::clearMessages();
            std::string line = std::string(c.type) + " none " + (c.box == filter::kRepeatBox ? c.text : "0");
            for (int i = 0; i < 24; ++i) line += " " + std::string(i == c.box ? c.text : i < 4 ? "10" : "0");
            const std::string field = " (field " +
                                      std::to_string(c.box == filter::kRepeatBox ? 3 : c.box + 4) +
                                      " of the \"Filter\" line)";
            if (replayed) {
                const history::PlayedRecord played(history::Keyword::Filter);
                EXPECT_EQ(replayFilterRecord(line), FFilter::kInvalidText);
            } else {
                w->TfilterR.Text("0");
                for (int i = 0; i < 24; ++i) w->Tfilter[i].Text(i < 4 ? "10" : "0");
                choose(c.type);
                (c.box == filter::kRepeatBox ? w->TfilterR : w->Tfilter[c.box]).Text(c.text);
                EXPECT_EQ(w->FCOK_f(), FFilter::kInvalidText);
            }
            const std::string bad = c.box == filter::kRepeatBox ? c.text : ",";
            EXPECT_EQ(forms::shownMessages(),
                      std::vector<std::string>{kInvalid + bad + "\n\r" + c.text + "\n\r" + c.named +
                                               (replayed ? field : "") + comma});
        }
    }
    EXPECT_EQ(recorded(), "");
}

TEST_F(FilterWindowTest, AnAcceptedFilterIsRecorded) {
    const struct {
        const char* qext;
        const char* subpix;
        int16_t iOldProcess;
        std::string history, fast;
    } cases[] = {
        {"OFF", "OFF", 0, "", "Filter\r\n"},
        {"ON", "OFF", 0, "Q_extension\r\nON OFF 0 0 \r\n", "Filter\r\n"},
        {"OFF", "ON", 3, "Q_extension\r\nOFF ON 0 0 \r\n", ""},
    };
    const std::string line = "rectangle_V none 0 10 20 1 5" + times(" 0 ", 20) + "\r\n";
    for (const auto& c : cases) {
        historyBefore = readTextFile(g.histoPath);
        fastBefore = readTextFile(g.fastPath);
        g.qext = c.qext;
        g.subpix = c.subpix;
        g.iOldProcess = c.iOldProcess;
        g.icod = 5;
        choose("rectangle_V");
        type({"10", "20", "1", "5"});
        EXPECT_EQ(w->FCOK_f(), FFilter::kApplied);
        EXPECT_EQ(recorded(), c.history + "Filter\r\n" + line) << c.qext << c.subpix;
        EXPECT_EQ(recordedFast(), c.fast.empty() ? "" : c.fast + line) << c.iOldProcess;
        EXPECT_EQ(g.icod, 3);
        EXPECT_TRUE(forms::form<Form3>().Cxystorg.Visible());
    }
}

// "store group" and its suffix label and box share one row: a filter accepted while a suffix is being
// typed leaves the box and what it holds, and does not draw the button over them.
TEST_F(FilterWindowTest, AFilterLeavesTheSuffixBeingTypedOnTheStoreGroupRow) {
    Form3& ws = forms::form<Form3>();
    ws.Cxystorg.Visible(true);
    ws.Cxystorg_Click();
    ws.TStorgSuffixa.Text("run1");
    choose("rectangle_V");
    type({"10", "20", "1", "5"});
    ASSERT_EQ(w->FCOK_f(), FFilter::kApplied);
    EXPECT_TRUE(ws.LStorgSuffixa.Visible());
    EXPECT_TRUE(ws.TStorgSuffixa.Visible());
    EXPECT_EQ(ws.TStorgSuffixa.Text(), "run1");
    EXPECT_FALSE(ws.Cxystorg.Visible());
}

// One-dimensional data have no map overlay: the sector's applied outer radius is checked, not what an
// earlier overlay left in the sector record.
TEST_F(FilterWindowTest, OneDimensionalSectorChecksItsOuterRadius) {
    const struct {
        std::vector<std::string> boxes;
        int32_t stale;
        int16_t status;
    } cases[] = {{{"1", "100", "0", "0"}, 50, FFilter::kBadCoordinates},
                 {{"1", "100", "5", "50"}, 0, FFilter::kApplied}};
    choose("sector_Radius");
    for (const auto& c : cases) {
        forms::clearMessages();
        g.sectorTab(4) = c.stale;
        type(c.boxes);
        EXPECT_EQ(w->FCOK_f(), c.status);
        EXPECT_EQ(
            wasShown("There is a problem with the filter/mask coordinates: check the coordinates table"),
            c.status != 0);
    }
    EXPECT_EQ(recorded().find("Filter\r\nsector_Radius none 0 1 100 5 50"), 0u);
}

TEST_F(FilterWindowTest, RegroupingModesApplyTheFullRing) {
    g.MODEPROG = "V_QOLMIR3";
    g.idimf = 2;
    g.nx = g.ny = 128;
    g.EradBC = 4;
    choose("rectangle_H");
    type({"3", "9", "1", "1"});
    EXPECT_EQ(w->FCOK_f(), FFilter::kApplied);
    EXPECT_EQ(w->CFilter.Text(), "sector_Radius");
    EXPECT_EQ(boxes(0, 4), (std::vector<std::string>{"0.", "360.", "4", "70.4", "0"}));
    EXPECT_EQ(g.imask, 3);
    std::vector<int32_t> sector, window;
    for (int i = 0; i < 6; ++i) sector.push_back(g.sectorTab(i));
    for (int i = 0; i < 4; ++i) window.push_back(g.JXM(i));
    EXPECT_EQ(sector, (std::vector<int32_t>{0, 360, 70, 4, 70, 4}));
    EXPECT_EQ(window, (std::vector<int32_t>{0, 128, 0, 128}));
    // The batch correction's run is stored after it.
    EXPECT_EQ(recorded(), "Filter\r\nsector_Radius none 0 0. 360. 4 70.4" + times(" 0", 20) +
                              "\r\nStore QOLMIR\r\n000\r\n");
}

// A filter whose curves cannot be computed ("Too many pixels" on a detector of more than a million cells
// selected whole) is reported as a failure, so that a replay or a serial run does not go on as if the
// curves existed; a batch run does not store the curves of the run before in its place.
TEST_F(FilterWindowTest, CurvesThatCannotBeComputedFailTheApply) {
    for (const std::string mode : {"0", "V_QOLMIR3"}) {
        SCOPED_TRACE(mode);
        forms::clearMessages();
        g.MODEPROG = mode;
        g.idimf = g.idimformat = 2;
        // As many cells as the maps hold; the batch run's ring of 0.55 times the width covers them all.
        g.nx = 1600;
        g.ny = 1000;
        g.inxny = g.nx * g.ny;
        g.ndlu = 1;
        g.Centre(5) = 800.5f;
        g.Centre(25) = 500.5f;
        g.EradBC = 4;
        for (int32_t p = 1; p <= g.inxny; ++p) g.SampleInt(p) = g.SampleErr(p) = 1;
        choose("rectangle_H");
        type({"1", "1600", "1", "1000"});
        const std::string before = readTextFile(g.histoPath);
        EXPECT_EQ(w->FCOK_f(), FFilter::kCurvesFailed);
        EXPECT_TRUE(wasShown("Too many pixels: more than 1000001 !"));
        EXPECT_EQ(readTextFile(g.histoPath).find("Store QOLMIR", before.size()), std::string::npos);
    }
}

// Each "Filter" record of a replay brings its own definition, also when the window is loaded already.
TEST_F(FilterWindowTest, EveryReplayedFilterRecordIsApplied) {
    forms::unload<FFilter>();
    forms::collectUnloaded();
    g.iOldProcess = 1;
    g.nseqrank = 1;
    const std::string first = "rectangle_H none 0 10 20 1 1" + times(" 0", 20);
    const std::string second = "rectangle_V X_axis 0 30 40 1 1" + times(" 0", 20);
    EXPECT_EQ(replayFilterRecord(first), 0);
    EXPECT_EQ(g.IXM(0), 10);
    EXPECT_EQ(replayFilterRecord(second), 0);
    w = &forms::form<FFilter>();
    EXPECT_EQ(g.imask, 2);
    EXPECT_EQ(g.isymfil, 1);
    EXPECT_EQ((std::vector<int32_t>{g.IXM(0), g.IXM(1)}), (std::vector<int32_t>{30, 40}));
    EXPECT_EQ(stored(), "rectangle_V X_axis 0 30 40 1 1 " + times("0 ", 20) + "\r\n");
    // Boxes the rectangles do not use are cleared to "0 ".
    EXPECT_EQ(recorded(), "Filter\r\nrectangle_H none 0 10 20 1 1" + times(" 0 ", 20) +
                              "\r\nFilter\r\nrectangle_V X_axis 0 30 40 1 1" + times(" 0 ", 20) + "\r\n");
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(read("datv/store_seq.txt"), "Filter\r\n"); // the serial-run step, once
    EXPECT_EQ(g.nSeqSteps, 1);
    EXPECT_EQ(g.SeqSteps(1), "Filter");

    EXPECT_EQ(replayQExtensionRecord("ON OFF 0 0 "), 0);
    EXPECT_EQ(g.qext, "ON");
    EXPECT_EQ(g.subpix, "OFF");
    EXPECT_EQ(w->CQextension.Caption(), "Q extension ON");
    EXPECT_EQ(replayQExtensionRecord(""), 0);
    EXPECT_EQ(g.qext, "OFF");
}

// A replayed record the filter cannot use is refused like a typed one: the filter replayed before stays
// applied, in the window too, and neither the history nor the serial run gets a step.
TEST_F(FilterWindowTest, ARefusedReplayedRecordLeavesTheFilterBefore) {
    g.iOldProcess = 1;
    g.nseqrank = 1;
    const std::string good = "rectangle_V none 0 30 40 1 1" + times(" 0", 20);
    ASSERT_EQ(replayFilterRecord(good), FFilter::kApplied);
    const std::string history = readTextFile(g.histoPath), steps = read("datv/store_seq.txt");
    g.lastSeqStep.clear();
    forms::clearMessages();
    EXPECT_EQ(replayFilterRecord("sector_Radius none 0 100 500 5 60" + times(" 0", 20)),
              FFilter::kBadCoordinates);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(readTextFile(g.histoPath), history);
    EXPECT_EQ(read("datv/store_seq.txt"), steps);
    EXPECT_EQ(stored(), "rectangle_V none 0 30 40 1 1 " + times("0 ", 20) + "\r\n");
    EXPECT_EQ(g.imask, 2);
    EXPECT_EQ(w->CFilter.Text(), "rectangle_V");
    EXPECT_EQ(boxes(0, 1), (std::vector<std::string>{"30", "40"}));
    // Another path applying the filter then applies the one before.
    EXPECT_EQ(w->FCOK_f(), FFilter::kApplied);
    EXPECT_EQ(readTextFile(g.histoPath).substr(history.size()),
              "Filter\r\n" + good.substr(0, 28) + times(" 0 ", 20) + "\r\n");
}

TEST_F(FilterWindowTest, ButtonsAndKeys) {
    // Enter walks to the next shown box, with its text selected; the last shown box keeps the focus.
    w->Show();
    QApplication::setActiveWindow(w->widget());
    choose("rectangle_H");
    type({"1", "2", "3", "4"});
    w->Tfilter[0].SetFocus();
    EXPECT_EQ(w->Tfilter[0].KeyPress(13), 13);
    auto* next = qobject_cast<QLineEdit*>(w->Tfilter[1].widget());
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(next->selectedText().toStdString(), "2");
    EXPECT_EQ(g.coordText(0), "1");
    w->Tfilter[3].SetFocus();
    w->Tfilter[3].KeyPress(13);
    EXPECT_EQ(QApplication::focusWidget(), w->Tfilter[3].widget());

    w->CDtestdet.Click();
    EXPECT_EQ(g.subpix, "ON");
    EXPECT_EQ(w->CDtestdet.Caption(), "sub-pixels ON");
    w->CQextension.Click();
    w->CQextension.Click();
    EXPECT_EQ(g.qext, "OFF");
    EXPECT_EQ(w->CQextension.Caption(), "Q extension OFF");

    w->Cset0.Click();
    EXPECT_EQ(boxes(0, 1), (std::vector<std::string>{"0 ", "0 "}));
    EXPECT_EQ(g.coordText(0), "1");

    // Cancel and the close box hide the window, which stays loaded: it is not read again from the file.
    w->FCcancel.Click();
    EXPECT_FALSE(w->Visible());
    w->Show();
    w->widget()->close();
    EXPECT_TRUE(forms::isLoaded<FFilter>());
    EXPECT_FALSE(w->Visible());
    write("datv/VRQfilter.txt", "rectangle_V none 0 5 6 7 8\r\n");
    forms::form<FFilter>().Show();
    EXPECT_EQ(w->CFilter.Text(), "rectangle_H");
    EXPECT_EQ(w->Tfilter[0].Text(), "0");

    // OK applies and hides.
    w->FCOK.Click();
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(recorded().substr(0, 19), "Q_extension\r\nOFF ON");
}

// Cancel, and the close box, give every box back what was applied last: an edit left there would be
// applied by the next OK, or by any other path that applies the filter (a hole, new data).
TEST_F(FilterWindowTest, CancelGivesTheBoxesBackTheirAppliedValues) {
    const std::string applied = "Filter\r\nrectangle_V X_axis 0 10 20 1 5" + times(" 0 ", 20) + "\r\n";
    for (const char* how : {"Cancel", "close box"}) {
        SCOPED_TRACE(how);
        choose("rectangle_V");
        type({"10", "20", "1", "5"});
        w->CSymFilter.Text("X_axis");
        w->Csymfilter_f();
        w->FCOK.Click();
        historyBefore = readTextFile(g.histoPath);

        // An edit of every kind: type, boxes, symmetry, repeat count.
        w->Show();
        choose("sector_Radius");
        type({"0", "90", "5", "40"});
        w->CSymFilter.Text("centre");
        w->Csymfilter_f();
        w->TfilterR.Text("3");
        if (std::string(how) == "Cancel")
            w->FCcancel.Click();
        else
            w->widget()->close();

        EXPECT_FALSE(w->Visible());
        EXPECT_EQ(w->CFilter.Text(), "rectangle_V");
        EXPECT_EQ(w->CSymFilter.Text(), "X_axis");
        EXPECT_EQ(w->TfilterR.Text(), "0");
        EXPECT_FALSE(w->TfilterR.Visible());
        EXPECT_EQ(boxes(0, 4), (std::vector<std::string>{"10", "20", "1", "5", "0 "}));
        int visible = 0;
        for (int i = 0; i < 24; ++i) visible += w->Tfilter[i].Visible();
        EXPECT_EQ(visible, 4);
        EXPECT_EQ(w->LFilter1.Caption(), "Xmin");
        EXPECT_EQ(g.imask, 2);
        EXPECT_EQ(g.isymfil, 1);
        EXPECT_EQ(g.nrepeat, 0);
        EXPECT_EQ(g.filterText, "rectangle_V");
        EXPECT_EQ(g.symText, "X_axis");
        EXPECT_EQ((std::vector<std::string>{g.coordText(0), g.coordText(1), g.coordText(2), g.coordText(3)}),
                  (std::vector<std::string>{"10", "20", "1", "5"}));
        EXPECT_EQ(recorded(), "");

        // OK then applies what was applied, not the cancelled edit.
        w->Show();
        w->FCOK.Click();
        EXPECT_EQ(recorded(), applied);
        w->CSymFilter.Text("none");
        w->Csymfilter_f();
    }
}

// A sector's radii typed the wrong way round are applied as the ring they make, and the window, the
// definition file, the history record and the results panel show them in that order.
TEST_F(FilterWindowTest, ReversedRadiiAreShownAndRecordedInOrder) {
    choose("sector_Angle");
    type({"0", "360", "60", "5", "0", "0", "30", "20"});
    EXPECT_EQ(w->FCOK_f(), FFilter::kApplied);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(boxes(0, 7), (std::vector<std::string>{"0", "360", "5", "60", "0", "0", "20", "30"}));
    EXPECT_EQ((std::vector<std::string>{g.coordText(2), g.coordText(3)}),
              (std::vector<std::string>{"5", "60"}));
    EXPECT_EQ(recorded(), "Filter\r\nsector_Angle none 0 0 360 5 60 0 0 20 30" + times(" 0", 16) + "\r\n");
    EXPECT_EQ(stored(), "sector_Angle none 0 0 360 5 60 0 0 20 30 " + times("0 ", 16) + "\r\n");
    // Each ring outer radius first: the second ring is 20 to 30 cells, not an empty one.
    EXPECT_EQ((std::vector<float>{g.repeatTab(0), g.repeatTab(1), g.repeatTab(2), g.repeatTab(3)}),
              (std::vector<float>{60, 5, 30, 20}));
    EXPECT_EQ((std::vector<int32_t>{g.IXM(2), g.IXM(3), g.IXM(4), g.IXM(5)}),
              (std::vector<int32_t>{60, 60, 5, 5}));
}

// The program's own paths to the filter, on the sample set as the classic input reads it.
class FilterOnTheSampleTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        write("datv/VRQfilter.txt", "rectangle_H none 0 10 100 60 70\r\n");
    }
};

TEST_F(FilterOnTheSampleTest, ReadFilesOkDrawAppliesTheStoredFilter) {
    const std::string before = readTextFile(g.histoPath);
    EXPECT_EQ(f->CreadFilesOKDraw_f(), 0);
    EXPECT_EQ(g.idimf, 2);
    EXPECT_EQ(g.imask, 1);
    EXPECT_EQ(g.icod, 3);
    EXPECT_FALSE(forms::form<FFilter>().Visible());
    EXPECT_TRUE(forms::form<Form3>().Visible());
    const std::string history = readTextFile(g.histoPath).substr(before.size());
    EXPECT_NE(history.find("Filter\r\nrectangle_H none 0 10 100 60 70 0 "), std::string::npos);

    // The workspace's button shows the window as it was left.
    g.iregs = 3;
    forms::form<Form3>().Bfilter.Click();
    EXPECT_EQ(g.iregs, 0);
    EXPECT_TRUE(forms::form<FFilter>().Visible());
    EXPECT_EQ(forms::form<FFilter>().Tfilter[3].Text(), "70");
}

// The map's colour scale follows the selected pixels: a filter applied once or twice shows the same map,
// and the curves are not collected again for it.
TEST_F(FilterOnTheSampleTest, ApplyingTheSameFilterTwiceShowsTheSameMap) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    FFilter& w = forms::form<FFilter>();
    w.CFilter.Text("sector_Radius");
    w.CFilter_Click();
    const char* boxes[] = {"0", "360", "5", "60"};
    for (int i = 0; i < 4; ++i) w.Tfilter[i].Text(boxes[i]);
    Form3& form3 = forms::form<Form3>();
    auto shown = [&] {
        EXPECT_EQ(w.FCOK_f(), FFilter::kApplied);
        return std::make_pair(form3.pct.image().copy(), form3.Tamax2.Text());
    };
    const auto first = shown();
    EXPECT_EQ(g.ixyrgt, 2);
    const auto second = shown();
    EXPECT_EQ(first.second, second.second);
    EXPECT_TRUE(first.first == second.first);
    EXPECT_EQ(g.ixyrgt, 2);
}

// A sector without an outer radius on a map is refused by the map redraw (or, before the map knows
// filters, by the apply's own check): a failure, and nothing recorded.
TEST_F(FilterOnTheSampleTest, ASectorWithoutOuterRadiusIsAFailure) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    FFilter& w = forms::form<FFilter>();
    w.CFilter.Text("sector_Radius");
    w.CFilter_Click();
    forms::clearMessages();
    const std::string before = readTextFile(g.histoPath);
    g.sectorTab(4) = 0;
    w.Tfilter[3].Text("0");
    w.Tfilter[2].Text("0");
    EXPECT_NE(w.FCOK_f(), FFilter::kApplied);
    EXPECT_TRUE(wasShown("There is a problem with the filter/mask coordinates: check the coordinates table"));
    EXPECT_EQ(readTextFile(g.histoPath), before);
}

// The regrouping modes put their ring into the window as soon as the data are shown.
TEST_F(FilterOnTheSampleTest, TheRegroupingModesApplyTheirRingWhenTheDataAreShown) {
    g.MODEPROG = "V_QOLMIR1";
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    const std::string line = read("datv/VRQfilter.txt");
    EXPECT_EQ(line.substr(0, 29), "sector_Radius none 0 0. 360. ");
    EXPECT_EQ(forms::form<FFilter>().Tfilter[3].Text(), "70.4");
    EXPECT_TRUE(forms::form<Form3>().TStorgSuffixa.Visible());
}

namespace {

// What a filter leaves for the user to see: the definition file, the history, the serial-run steps,
// the selected cells, the map and the graph, the results panel.
struct Seen {
    std::string stored, history, steps, cells;
    int32_t icomax = 0;
    QImage map, graph;
    std::vector<std::string> panel;
    bool operator==(const Seen&) const = default;
};

class FilterRefusalTest : public FilterOnTheSampleTest {
protected:
    void SetUp() override {
        FilterOnTheSampleTest::SetUp();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        w = &forms::form<FFilter>();
        g.nseqrank = 1;    // a serial run being prepared records its steps
        g.negMsgShown = 1; // the graph of no curves says so once a run: not what these tests look at
    }
    // The user's steps: the type chosen from the list, the boxes typed, OK.
    void apply(const std::string& type, const std::vector<std::string>& boxes,
               const std::string& repeat = "0") {
        w->Show();
        QApplication::setActiveWindow(w->widget());
        w->CFilter.Text(type);
        w->CFilter_Click();
        w->TfilterR.Text(repeat);
        for (int i = 0; i < 24; ++i) w->Tfilter[i].Text(i < static_cast<int>(boxes.size()) ? boxes[i] : "0");
        g.lastSeqStep.clear();
        forms::clearMessages();
        w->FCOK.Click();
    }
    Seen seen() const {
        Form3& form3 = forms::form<Form3>();
        Seen s{read("datv/VRQfilter.txt"),
               readTextFile(g.histoPath),
               read("datv/store_seq.txt"),
               read("tmp/F_MKQRGT.txt"),
               g.icomax,
               form3.pct.image().copy(),
               form3.PGraph.image().copy(),
               {}};
        for (int i = 0; i < 4; ++i) s.panel.push_back(form3.LMasktype[i].Caption());
        return s;
    }
    FFilter* w = nullptr;
};

} // namespace

// A filter the numbers cannot make is refused by its box: the window stays up on it, and nothing of
// what the applied filter shows changes; the next good filter then gives what it gives without them.
TEST_F(FilterRefusalTest, ARefusedFilterLeavesTheAppliedOneAsItWas) {
    const std::vector<std::string> ring = {"0", "360", "5", "60"};
    const std::vector<std::string> good = {"10", "100", "60", "70"};
    apply("sector_Radius", ring);
    apply("m_rectangles", good);
    const Seen direct = seen();
    EXPECT_GT(direct.icomax, 0);

    apply("sector_Radius", ring);
    const Seen before = seen();
    const struct {
        const char* type;
        std::vector<std::string> boxes;
        std::string message;
        int box;
    } cases[] = {
        {"sector_Radius",
         {"100", "500", "5", "60"},
         "Ang_max of row 1 is 500: a sector ends between 0 and 360 degrees (330 to 30, or -30 to 30, runs "
         "across 0 degrees)",
         1},
        {"sector_Radius", {"0", "360", "-5", "60"}, "Rmin of row 1 is -5: a radius cannot be below 0", 2},
        {"sector_Radius",
         {"0", "360", "0", "0"},
         "There is a problem with the filter/mask coordinates: check the coordinates table",
         3},
        {"rectangle_H", {"20", "10", "60", "70"}, "Xmax of row 1 is 10: it lies below Xmin 20", 1},
        {"rectangle_V", {"10", "20", "6O", "70"}, kInvalid + "O\n\r6O", 2},
        {"m_rectangles",
         {"200", "300", "200", "300"},
         "Xmin of row 1 is 200: the detector has 128 columns",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes[0] + " " + c.boxes[1] + " " + c.boxes[2] + " " + c.boxes[3]);
        apply(c.type, c.boxes);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(w->Visible());
        EXPECT_EQ(QApplication::focusWidget(), w->Tfilter[c.box].widget());
        EXPECT_EQ(g.imask, 3);
        EXPECT_EQ(g.filterText, "sector_Radius");
        EXPECT_EQ(g.icod, 3);
        EXPECT_TRUE(seen() == before);
        // Whatever redraws the graph shows the results panel of the applied filter.
        g.lstat = DRAWGRAPH();
        EXPECT_EQ(seen().panel, before.panel);
    }
    // The window keeps the refused definition to mend: the type chosen stays chosen.
    w->Tfilter[0].Text("10");
    w->Tfilter[1].Text("100");
    w->Tfilter[2].Text("60");
    w->Tfilter[3].Text("70");
    forms::clearMessages();
    w->FCOK.Click();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_FALSE(w->Visible());
    const Seen after = seen();
    EXPECT_EQ(after.stored, direct.stored);
    EXPECT_EQ(after.cells, direct.cells);
    EXPECT_EQ(after.panel, direct.panel);
    EXPECT_TRUE(after.map == direct.map);
    EXPECT_TRUE(after.graph == direct.graph);
    EXPECT_EQ(after.history.substr(before.history.size()),
              direct.history.substr(direct.history.rfind("Filter\r\nm_rectangles")));
}

// A filter that selects no cell says so and is refused as a box is: nothing recorded, the window up on
// it, and the filter applied before shown as it was. The rectangle of zeros of a first start is no
// filter yet: it is applied and has nothing to say.
TEST_F(FilterRefusalTest, AFilterThatSelectsNoCellIsRefused) {
    const std::string none = "The filter selects no cell: there is no curve to show";
    const struct {
        const char* type;
        std::vector<std::string> boxes;
        std::string message;
    } cases[] = {
        {"oblique_rectangle",
         {"1", "1", "1", "1"},
         none +
             "\n\rThe oblique_rectangle takes its corners from the first hole, a rectangle made with the "
             "'Hole' button\n\rTo get its strip, make that hole, then read the files again ('Read files OK "
             "draw' in the data input, which applies the filter of the 'mask/filter' window): the cells come "
             "back and the hole's corners stay"},
        // Beyond the corners of the detector: the ring says so.
        {"sector_Radius",
         {"0", "360", "100", "120"},
         none +
             "\n\rIts ring begins 100 cells from the beam centre; the farthest cell of the 128 x 128 map is "
             "90 cells from it"},
    };
    apply("sector_Radius", {"0", "360", "5", "60"});
    const Seen before = seen();
    ASSERT_GT(before.icomax, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        apply(c.type, c.boxes);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(w->Visible());
        EXPECT_EQ(g.imask, 3);
        EXPECT_EQ(g.icod, 3);
        const Seen after = seen();
        EXPECT_EQ(after.history, before.history);
        EXPECT_EQ(after.stored, before.stored);
        EXPECT_EQ(after.steps, before.steps);
        EXPECT_EQ(after.icomax, before.icomax);
        EXPECT_EQ(after.cells, before.cells);
        EXPECT_TRUE(after.map == before.map);
        EXPECT_TRUE(after.graph == before.graph);
    }
    apply("rectangle_H", {"0", "0", "0", "0"});
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(readTextFile(g.histoPath).substr(before.history.size(), 19), "Filter\r\nrectangle_H");
    EXPECT_EQ(g.icomax, 0);
    EXPECT_EQ(read("tmp/F_MKQRGT.txt"), "");
    int points = 0;
    for (long i = 1; i <= 11520; ++i) points += g.ant(i) != 0;
    EXPECT_EQ(points, 0);
    EXPECT_EQ(g.ptCount, 0); // no symbol on the graph
}

// Copies of a sector turned past a full turn select their cells like the first one.
TEST_F(FilterRefusalTest, RepeatedSectorsPastAFullTurnSelectTheirCells) {
    apply("sector_Radius", {"300", "360", "5", "60"}, "3");
    ASSERT_GT(g.icomax, 0);
    std::vector<int> cells(3);
    for (int32_t k = 1; k <= g.icomax; ++k) {
        const int band = static_cast<int>(g.absPix(k) / g.npcurve);
        if (band >= 0 && band < 3) ++cells[static_cast<size_t>(band)];
    }
    // The sample's rings are round: the three sixths of the ring hold about as many cells each.
    for (int band = 0; band < 3; ++band) EXPECT_GT(cells[static_cast<size_t>(band)], cells[0] / 2) << band;
}
