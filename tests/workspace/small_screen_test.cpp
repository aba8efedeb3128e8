// What a user can reach and read on a 1600 x 1000 screen, window by window: each window opened as the
// user opens it, every visible control brought whole into view, and what each window must show in full.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

#include "app/form1.h"
#include "app/startup.h"
#include "fit/driver.h"
#include "fit_setup/fit_model_fixture.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/qt_text.h"
#include "results/results_text.h"
#include "support/reach.h"
#include "support/sphere_model.h"
#include "workspace/form3.h"

namespace {

constexpr forms::ScreenMetrics kScreen{15, 15, 1600 * 15, 1000 * 15};
// The same screen less a task bar of 40 pixels at its foot.
constexpr forms::ScreenMetrics kScreenWithTaskBar{15, 15, 1600 * 15, 1000 * 15, 0, 0, 1600 * 15, 960 * 15};

class SmallScreen;

struct WindowCase {
    const char* name;
    // The fit window's start-up (program defaults, the workspace window) comes before this window.
    bool fitStartUp;
    // Whether every visible control must be reachable (a window that only shows must read in full).
    bool everyControl;
    // Sets the screen and opens the window as the user finds it; what it shows beyond its controls is
    // checked by `check`.
    std::function<forms::Form&(SmallScreen&)> open;
    std::function<void(SmallScreen&, forms::Form&)> check;
};

// The window's name in the test's listing.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class SmallScreen : public FitModelTest, public testing::WithParamInterface<WindowCase> {
public:
    void SetUp() override {
        if (GetParam().fitStartUp)
            FitModelTest::SetUp();
        else
            WindowsTest::SetUp();
    }
    using FitModelTest::build;
    using FitModelTest::form;
    using FitModelTest::write;
};

// The batch window, 1627 pixels wide: its three frames with their tables, "Corrected files" the last.
forms::Form& batchWindow(SmallScreen& t) {
    forms::form<Form1>();
    t.write("datv/transarea.txt", "30 32 30 32\r\n");
    forms::setScreen(kScreen);
    forms::form<Form1>().FullSoft_Click();
    FEnterdata3& f = forms::form<FEnterdata3>();
    f.FTransFiles.Visible(true);
    f.Cwhere.Text("corr_data_2D");
    f.Cwhere_Click();
    for (int k = 0; k <= 3; ++k)
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &f.Crank[k], &f.Tfilename1[k], &f.Tfilename5[k], &f.Ttransmission[k], &f.TthckSample[k],
                 &f.CrankT[k], &f.TFilename1T[k], &f.TFilename5T[k], &f.CrankC[k], &f.TfilenameC[k],
                 &f.TfilenameC1[k]})
            c->Visible(true);
    EXPECT_TRUE(f.FcorrectedFiles.Visible());
    return f;
}

// The fit window, 1573 x 1000 pixels, with a model of two functions: made as high as the screen less its
// task bar, it scrolls.
forms::Form& fitWindow(SmallScreen& t) {
    t.build({1, {{"sphere", 5, 1, 4}, {"2D_gauss", 1, 1, 4}}});
    forms::setScreen(kScreenWithTaskBar);
    FFit& f = t.form();
    f.Show();
    EXPECT_TRUE(f.scrolls());
    return f;
}

// The classic input form, 1020 pixels high, with every role and 16 data files: every box of every row,
// the role buttons and the action buttons.
forms::Form& classicInput(SmallScreen&) {
    forms::form<Form1>();
    forms::form<FEnterData>();
    forms::unloadAll();
    forms::collectUnloaded();
    forms::setScreen(kScreen);
    FEnterData& f = forms::form<FEnterData>();
    g.iRefFile = g.iCalFile = g.iBckFile = g.iDataFile = 1;
    g.NbSamples = 15;
    g.nseqrank = 0;
    PosiWindows1();
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f.DataFileName, &f.CDeleteFile, &f.CreadFilesOKDraw, &f.CreadFilesOK, &f.CReadFiles,
             &f.EnterDataOK, &f.EnterdataOKP})
        c->Visible(true);
    f.Show();
    return f;
}

// The workspace window from the start panel, with the buttons of the results panel and the regrouping
// modes shown.
forms::Form& workspace(SmallScreen& t) {
    forms::setScreen(kScreen);
    forms::form<Form1>();
    t.write("datv/MapIntensityType.txt", "I\r\n");
    t.write("datv/MapPalName.txt", "TK_13.pal,2,0\r\n");
    forms::clearMessages();
    Form3& w = forms::form<Form3>();
    EXPECT_LT(g.form3ratio, 1.0f);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&w.Cfit, &w.CFit2, &w.Cseq, &w.Cxystorg})
        c->Visible(true);
    return w;
}

// Every action caption whole inside the "Actions" frame, the suffix box wide enough for a suffix and clear
// of the next button, and the fit's progress label over nothing of the table, the results, the graph or
// the map.
void actionsAndProgressReadInFull(SmallScreen&, forms::Form& form) {
    Form3& w = dynamic_cast<Form3&>(form);
    const QRect inside = w.Frame2.widget()->rect().adjusted(2, 2, -2, -2); // inside its border
    auto captionWidth = [](const forms::CommandButton& b) {
        return QFontMetrics(b.widget()->font()).horizontalAdvance(QString::fromStdString(b.Caption()));
    };
    for (const auto& child : w.Frame2.children()) {
        auto* b = dynamic_cast<forms::CommandButton*>(child);
        if (b == nullptr || !b->Visible() || b->Caption().empty()) continue;
        SCOPED_TRACE(b->Caption());
        const QRect shown = b->widget()->geometry();
        EXPECT_TRUE(inside.contains(shown));
        EXPECT_LE(captionWidth(*b) + 6, shown.width());
    }

    w.Cxystorg_Click();
    const QRect label = w.LStorgSuffixa.widget()->geometry(), box = w.TStorgSuffixa.widget()->geometry();
    EXPECT_TRUE(inside.contains(label));
    EXPECT_TRUE(inside.contains(box));
    EXPECT_GE(box.width(), QFontMetrics(w.TStorgSuffixa.widget()->font()).horizontalAdvance("run1_a") + 8);
    for (const forms::Control* next :
         std::initializer_list<const forms::Control*>{&w.Bfilter, &w.Cstorefile}) {
        EXPECT_FALSE(label.intersects(next->widget()->geometry())) << next->Name();
        EXPECT_FALSE(box.intersects(next->widget()->geometry())) << next->Name();
    }

    g.lc = 12;
    showFitTimer();
    ASSERT_TRUE(w.LFitTimer.Visible());
    const QRect progress = w.LFitTimer.widget()->geometry();
    EXPECT_TRUE(
        QRect(QPoint(0, 0), QSize(static_cast<int>(w.ScaleWidth()), static_cast<int>(w.ScaleHeight())))
            .contains(progress));
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{&w.ModelDescriptor, &w.Graph,
                                                                                &w.FramePct[3], &w.Lbanner})
        EXPECT_FALSE(progress.intersects(c->widget()->geometry())) << c->Name();
    for (const auto& [i, l] : w.Lwc1) EXPECT_FALSE(progress.intersects(l->widget()->geometry())) << i;
}

// The real-space sketch of a fitted sphere, the workspace window loaded on this screen.
forms::Form& realSpaceSketch(SmallScreen&) {
    forms::unload<Form3>();
    forms::collectUnloaded();
    forms::setScreen(kScreen);
    g.form3ratio = 15000.0f / 16200.0f;
    g.screenratio = 0.8f;
    sphereInTheResultsPanel();
    Form3& f = forms::form<Form3>();
    f.LRFuncname.Load(1).Caption("sphere");
    return f;
}

// At every scale the window's own sizes hold the whole sketch and its scale caption.
void sketchAndScaleShowWhole(SmallScreen&, forms::Form& form) {
    Form3& f = dynamic_cast<Form3&>(form);
    for (const float scale : {0.005f, 0.002f, 0.02f, 0.04f, 0.0005f}) {
        SCOPED_TRACE(scale);
        g.RSscale = scale;
        ASSERT_EQ(f.fitresultsRS(), 0);
        const QRect box(QPoint(0, 0), f.Pct_RS.widget()->size());
        EXPECT_GE(box.width(), 1 + 200); // the surface is painted from (1, 1)
        const QRect shown = f.LRSscale.widget()->geometry();
        EXPECT_TRUE(box.contains(shown)) << f.LRSscale.Caption();
        const QFontMetrics m(f.LRSscale.widget()->font());
        EXPECT_LE(m.horizontalAdvance(toDisplayText(f.LRSscale.Caption())), shown.width());
        // The frame shows the box whole.
        EXPECT_LE(f.Pct_RS.widget()->geometry().right(), f.Real_space.widget()->width() - 2);
    }
}

// The results panel after a fit of a background and a sphere, on this screen.
forms::Form& resultsPanel(SmallScreen& t) {
    forms::unload<Form3>();
    forms::collectUnloaded();
    forms::setScreen(kScreen);
    takeWindowScale();
    Form3& w = forms::form<Form3>();
    t.build({1, {{"sphere", 5, 1, 4}}});
    g.icod = 5;
    g.imask = 3;
    g.filterText = "sector_Radius";
    const char* coords[] = {"0", "360", "5", "60"};
    for (int c = 0; c < 4; ++c) g.coordText(c) = coords[c];
    g.symText = "none";
    g.lc = 20;
    g.agopm = 160.2;
    g.agopp = 164.9;
    for (int p = 1; p <= g.MP; ++p) g.parr0(p) = g.parr(p) = 10.0 * p;
    return w;
}

// The results panel of one sphere repeated over three data files, whose blocks stand side by side: the
// third file's values and errors are in view too (the sketch of the sphere, right of them, is not: the
// window has no room for it beside three blocks).
forms::Form& resultsPanelOfThreeFiles(SmallScreen& t) {
    forms::Form& w = resultsPanel(t);
    t.build({1, {{"sphere", 5, 1, 4}}, 3});
    g.ndlu = 3;
    for (int p = 1; p <= g.MP; ++p) g.parr0(p) = g.parr(p) = 10.0 * p;
    return w;
}

// Every line of the panel (the sketch left out unless `withSketch`) reads in full inside the window's part of
// its frame, the khi2 block and the sketch over nothing else of it, whatever the fit's status holds: the
// verdict of a fit that ends well, and parameters named on their bounds, from two to eight. Where the table
// leaves room beside it (`widens`), the khi2 column widens so that the status reads whole up to five names.
void panelLinesReadInFull(forms::Form& form, bool withSketch, bool widens) {
    Form3& w = dynamic_cast<Form3&>(form);
    const std::vector<std::string> bounds = {"parameter 2 (Intensity) stopped at its upper bound 150",
                                             "parameter 3 (width) stopped at its upper bound 3",
                                             "parameter 4 (X0) stands on its lower bound 60.5",
                                             "parameter 5 (Y0) stands on its upper bound 68.5",
                                             "parameter 1 (background) stopped at its lower bound 2.666667"};
    const auto listed = [&](size_t n) {
        std::string out;
        for (size_t k = 0; k < n; ++k)
            out += (k == 0 ? "" : k + 1 == n ? " and " : ", ") + bounds[k % bounds.size()];
        return out;
    };
    // Whether the status reads whole where the khi2 column can widen into the room beside the table.
    const struct {
        int16_t status;
        std::string note;
        bool whole;
    } ends[] = {{2, "", true},
                {8, listed(2), true},
                {8, listed(3), true},
                {8, "no room to move: parameter 2; " + listed(5), true},
                {8, listed(8), false}};
    // The panel's part of the window: the frame runs on beyond the window's right edge.
    const QRect frame = w.ModelDescriptor.innerRect().intersected(
        QRect(-w.ModelDescriptor.widget()->x(), 0, w.childArea()->width(), 1 << 20));
    for (const auto& end : ends) {
        SCOPED_TRACE(end.note);
        g.ifitstat = end.status;
        g.fitEndNote = end.note;
        w.Fitresults();
        const std::string eval = "eval: " + rtext::statusText(end.status, end.note);
        // What the status shows: all of it, or its beginning and, where it is cut, the whole as its tooltip.
        const std::string shown = w.Lkhi2[2].Caption();
        if (widens && end.whole) {
            EXPECT_EQ(shown, eval) << "in a column " << w.Lkhi2[2].Width() << " wide";
        }
        if (shown != eval) {
            EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
            EXPECT_EQ(eval.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
            EXPECT_EQ(w.Lkhi2[2].widget()->toolTip().toStdString(), eval);
        }
        std::vector<const forms::Control*> lines;
        for (const forms::Control* c : w.ModelDescriptor.children())
            if (c->Visible() && (withSketch || c != &w.Real_space)) lines.push_back(c);
        for (size_t i = 0; i < lines.size(); ++i) {
            const forms::Control& c = *lines[i];
            const QRect at = c.widget()->geometry();
            SCOPED_TRACE(c.Name() + "(" + std::to_string(c.Index()) + ")");
            EXPECT_TRUE(frame.contains(at))
                << "at " << at.x() << ", " << at.y() << ", " << at.width() << " x " << at.height();
            if (const auto* label = dynamic_cast<const forms::Label*>(&c)) {
                const QRect needs = QFontMetrics(label->widget()->font())
                                        .boundingRect(QRect(0, 0, at.width(), 1 << 20),
                                                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                      toDisplayText(label->Caption()));
                EXPECT_LE(needs.width(), at.width()) << label->Caption();
                EXPECT_LE(needs.height(), at.height()) << label->Caption();
            }
            // The khi2 block and the sketch take the room they are given beside the rest.
            const auto moves = [&](const forms::Control& m) {
                return m.Name() == "Lkhi2" || &m == &w.Real_space;
            };
            for (size_t j = i + 1; j < lines.size(); ++j) {
                if (!moves(c) && !moves(*lines[j])) continue;
                EXPECT_FALSE(at.intersects(lines[j]->widget()->geometry()))
                    << lines[j]->Name() << "(" << lines[j]->Index() << ")";
            }
        }
    }
}

void everyPanelLineReadsInFull(SmallScreen&, forms::Form& form) {
    panelLinesReadInFull(form, true, true);
}

void everyTableLineReadsInFull(SmallScreen&, forms::Form& form) {
    panelLinesReadInFull(form, false, false);
}

TEST_P(SmallScreen, EveryControlCanBeReachedAndReadsInFull) {
    const WindowCase& c = GetParam();
    forms::Form& window = c.open(*this);
    // On the part of the screen that windows may take.
    if (c.everyControl) {
        EXPECT_EQ(reach::unreachable(window, forms::availableArea()), std::vector<std::string>{});
    }
    if (c.check) c.check(*this, window);
}

const WindowCase kWindows[] = {
    {"BatchInput", false, true, batchWindow, nullptr},
    {"FitWindowWithAModel", true, true, fitWindow, nullptr},
    {"ClassicInput", false, true, classicInput, nullptr},
    {"Workspace", false, false, workspace, actionsAndProgressReadInFull},
    {"RealSpaceSketch", true, false, realSpaceSketch, sketchAndScaleShowWhole},
    {"ResultsPanel", true, false, resultsPanel, everyPanelLineReadsInFull},
    {"ResultsPanelOfThreeFilesRepeated", true, false, resultsPanelOfThreeFiles, everyTableLineReadsInFull},
};

INSTANTIATE_TEST_SUITE_P(Windows, SmallScreen, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

} // namespace
