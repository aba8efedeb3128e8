#include <gtest/gtest.h>

#include <filesystem>

#include "app/form1.h"
#include "app/history.h"
#include "app/quit.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/fit_model_fixture.h"
#include "fit_setup/flinked_form.h"
#include "fit_setup/list_func.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "graphics/fmodeldat.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/text_io.h"
#include "reduction/fmult.h"
#include "reduction/store_file.h"
#include "support/hostile_files.h"

namespace {

history::Lines linesOf(const std::string& text) {
    textio::TextReader in(text);
    history::Lines l;
    for (std::string line; in.readLine(line);) l.push_back(line);
    return l;
}

std::string textOf(const history::Lines& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    return t;
}

history::Lines joined(history::Lines a, const history::Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the last run kept: a data-input block whose lines hold blanks, a leading blank and a comma, a
// "Filter" record (with an item "FIT" after a comma), then an old fit block and what followed it.
const history::Lines kKept = {
    "EnterData",
    "MOKQ_MO20_(ORN) I grey.pal",
    "Files",
    "sample/my data, run 2.dat my data, run 2.dat",
    "  150000 0.83 6 2000 5 64.5 64.5 4 0.1",
    "Filter",
    "rectangle_H centre 2,FIT",
};
const history::Lines kOldBlock = {"FIT",         "old context",     "dimension 2", "background 0",
                                  "functions 0", "GRAPHparameters", "0 128"};

} // namespace

class QuitTest : public FitModelTest {
protected:
    void SetUp() override {
        FitModelTest::SetUp();
        forms::form<Form1>();
        g.fastPath = path("datv/FastStart.txt");
    }
    history::Lines fitDat() { return linesOf(read("datv/FITdat.txt")); }
    // The limits and statuses of the table as RUN FIT takes them from the window.
    void builtTable() {
        for (int r = 0; r < g.MP; ++r) {
            g.parlim(r + 1, 1) = std::stod(form().TParLL[r].Text());
            g.parlim(r + 1, 2) = std::stod(form().TParHL[r].Text());
            g.sParStatus(r + 1) = form().CParStatus[r].Text();
        }
    }
    history::Lines fastStart() { return linesOf(read("datv/FastStart.txt")); }
};

TEST_F(QuitTest, CutsTheFastStartBeforeItsFitBlockAndAddsTheNewOneAtTheFitStage) {
    build({3, {{"sphere", 5, 1, 4}}, 1, true});
    builtTable();
    g.icod = 4;
    saveFitContext();
    const history::Lines block = fitDat();
    ASSERT_EQ(block.front(), "FIT");
    ASSERT_EQ(block.back(), "FitTest");
    for (const int icod : {4, 3}) {
        SCOPED_TRACE(icod);
        write("datv/FastStart.txt", textOf(joined(kKept, kOldBlock)));
        g.icod = icod;
        EXPECT_EQ(saveFitContext(), 0);
        EXPECT_EQ(fitDat(), block);
        EXPECT_EQ(linesOf(read("datv/FastStart2.txt")), kKept);
        EXPECT_EQ(fastStart(), icod > 3 ? joined(kKept, block) : kKept);
    }
    // A second quit cuts the block the first one added.
    g.icod = 5;
    saveFitContext();
    saveFitContext();
    EXPECT_EQ(fastStart(), joined(kKept, block));
}

TEST_F(QuitTest, TheFitFileFollowsTheModelsLayout) {
    // Inclined background (6 fields a line, its last linked), tilt after it, a fitted (7) and a linked (10)
    // parameter.
    build({3, {{"sphere", 5, 1, 4}}, 1, true});
    builtTable();
    // The values come from the parameter table, not from the window's boxes.
    g.parr(1) = 12.5;
    g.parlim(1, 1) = 0.25;
    g.parlim(1, 2) = 40;
    g.sParStatus(1) = "fixed";
    g.sFuncName(1) = "sphere";
    g.icod = 4;
    quitprog();
    const history::Lines l = fitDat();
    ASSERT_GE(l.size(), 12u);
    EXPECT_EQ(l[0], "FIT");
    EXPECT_EQ(history::fieldsOf(l[1]).size(), 15u);
    EXPECT_EQ(l[3], "background 3");
    EXPECT_EQ(l[4].substr(0, 18), "12.5 0.25 40 fixed");
    for (size_t i = 4; i < 6; ++i) EXPECT_EQ(history::fieldsOf(l[i]).size(), 6u) << l[i];
    // A linked background line keeps its link, so that the fit window reads it back.
    EXPECT_EQ(history::fieldsOf(l[6]).size(), 9u) << l[6];
    EXPECT_EQ(l[7].substr(0, 5), "tilt ");
    EXPECT_EQ(l[8], "functions 1");
    EXPECT_EQ(history::fieldsOf(l[10]).size(), 7u) << l[10];  // fitted
    EXPECT_EQ(history::fieldsOf(l[11]).size(), 10u) << l[11]; // linked to the one before
    EXPECT_EQ(l.back(), "FitTest");
    EXPECT_TRUE(forms::programEnding());
    EXPECT_TRUE(forms::loadedForms().empty());

    // Without a model or tilt: the counts alone.
    SetUp();
    write("datv/FastStart.txt", textOf(kKept));
    g.icod = 4;
    quitprog();
    const history::Lines empty = fitDat();
    ASSERT_EQ(empty.size(), 6u);
    EXPECT_EQ(empty.back(), "FitTest");
    EXPECT_EQ(empty[2], "dimension " + plainText(g.idimfunc));
    EXPECT_EQ(empty[3], "background 0");
    EXPECT_EQ(empty[4], "functions 0");
    EXPECT_EQ(fastStart(), joined(kKept, empty));
}

TEST_F(QuitTest, AMissingFastStartCountsAsEmptyAndAnUnreadableOneIsKept) {
    build({1, {{"sphere", 5, 1, 4}}});
    builtTable();
    g.icod = 4;
    ASSERT_FALSE(std::filesystem::exists(path("datv/FastStart.txt")));
    saveFitContext();
    EXPECT_EQ(fastStart(), fitDat());

    // A folder under the name: left alone, FITdat.txt still written.
    std::filesystem::remove(path("datv/FastStart.txt"));
    std::filesystem::remove(path("datv/FITdat.txt"));
    std::filesystem::create_directory(path("datv/FastStart.txt"));
    saveFitContext();
    EXPECT_TRUE(std::filesystem::is_directory(path("datv/FastStart.txt")));
    EXPECT_FALSE(fitDat().empty());
}

TEST_F(QuitTest, AQuitBeforeTheStartUpNamedTheFastStartTouchesNothing) {
    build({1, {{"sphere", 5, 1, 4}}});
    g.icod = 4;
    g.fastPath.clear();
    write("datv/FastStart.txt", textOf(joined(kKept, kOldBlock)));
    quitprog();
    EXPECT_EQ(fastStart(), joined(kKept, kOldBlock));
    EXPECT_FALSE(std::filesystem::exists(path("datv/FITdat.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("datv/FastStart2.txt")));
    EXPECT_TRUE(forms::programEnding());
}

TEST_F(QuitTest, TheNextStartBringsTheFitBack) {
    build({3, {{"sphere", 5, 1, 4}, {"ellipsoid", 6, 1, 5, false, "sin"}}});
    builtTable();
    const history::FitBlock before = fitBlockOfForm();
    const Table table = FitModelTest::table(g.MP);
    g.icod = 4;
    quitprog();

    // A new run with the files the quit left: an empty fit form, then "Input last functions + parameters".
    const std::string saved = read("datv/FITdat.txt");
    SetUp();
    write("datv/FITdat.txt", saved);
    ASSERT_EQ(g.MP, 0);
    ASSERT_EQ(form().CInputPar_f(), 0);
    EXPECT_EQ(g.istat, 0);
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    // The same model (the boxes now show the table's values in their general form) and the same table.
    const history::FitBlock after = fitBlockOfForm();
    EXPECT_EQ(after.context, before.context);
    ASSERT_EQ(after.files.size(), 1u);
    ASSERT_EQ(after.files[0].functions.size(), before.files[0].functions.size());
    for (size_t j = 0; j < before.files[0].functions.size(); ++j)
        EXPECT_EQ(history::fitFunctionLine(after.files[0].functions[j]),
                  history::fitFunctionLine(before.files[0].functions[j]));
    EXPECT_EQ(FitModelTest::table(table.MP), table);
}

namespace {
// Escape typed on the window itself and in each of its controls, as far as the program is still running.
void escapeEverywhere(forms::Container& c) {
    if (forms::programEnding()) return;
    c.KeyPress(27);
    for (forms::Control* child : std::vector<forms::Control*>(c.children())) {
        if (forms::programEnding()) return;
        if (auto* inner = dynamic_cast<forms::Container*>(child))
            escapeEverywhere(*inner);
        else
            child->KeyPress(27);
    }
}
} // namespace

// Escape ends the program from the start panel, the classic input, the workspace, the batch window and
// the run viewer; the dialogs (filter, hole, fit and several-files windows among them) leave it running.
TEST_F(QuitTest, EscapeEndsTheProgramFromTheMainWindowsOnly) {
    struct Case {
        const char* window;
        std::function<forms::Form&()> open;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"filter", []() -> forms::Form& { return forms::form<FFilter>(); }, false},
        {"hole", []() -> forms::Form& { return forms::form<FHole>(); }, false},
        {"fit", []() -> forms::Form& { return forms::form<FFit>(); }, false},
        {"several files", []() -> forms::Form& { return forms::form<FMult>(); }, false},
        {"graph settings", []() -> forms::Form& { return forms::form<FMenuScal>(); }, false},
        {"map settings", []() -> forms::Form& { return forms::form<FMenuMap>(); }, false},
        {"model display", []() -> forms::Form& { return forms::form<FModelDat>(); }, false},
        {"model catalogue", []() -> forms::Form& { return forms::form<ListFunc>(); }, false},
        {"links", []() -> forms::Form& { return forms::form<FlinkedForm>(); }, false},
        {"distributions", []() -> forms::Form& { return forms::form<FDistrib>(); }, false},
        {"store", []() -> forms::Form& { return forms::form<fStoreFile>(); }, false},
        {"workspace", []() -> forms::Form& { return forms::form<Form3>(); }, true},
        {"classic input", []() -> forms::Form& { return forms::form<FEnterData>(); }, true},
        {"batch", []() -> forms::Form& { return forms::form<FEnterdata3>(); }, true},
        {"run viewer", []() -> forms::Form& { return forms::form<Frun>(); }, true},
        {"start panel", []() -> forms::Form& { return forms::form<Form1>(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        forms::resetProgramEnd();
        forms::Form& w = c.open();
        w.Show();
        escapeEverywhere(w);
        EXPECT_EQ(forms::programEnding(), c.ends);
    }
}

// A value box the fit window refused ("abc" in the background's box, no RUN FIT since): the table holds no
// set-up of the form's model. The quit keeps the set-up the last fit saved, or writes none when there is
// none, and the next start reads the kept one back without a message.
TEST_F(QuitTest, ASetUpThatWouldNotReadBackIsNotSaved) {
    build({1, {{"sphere", 5, 1, 4}}});
    builtTable();
    g.icod = 5;
    saveFitContext();
    const std::string good = read("datv/FITdat.txt");
    const Table table = FitModelTest::table(g.MP);

    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "a set-up saved before" : "no set-up saved before");
        SetUp();
        if (earlier)
            write("datv/FITdat.txt", good);
        else
            std::filesystem::remove(path("datv/FITdat.txt"));
        write("datv/FastStart.txt", textOf(joined(kKept, kOldBlock)));
        form().Cbackground_Click();
        typeValue(0, "abc");
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        quitprog();
        EXPECT_EQ(std::filesystem::exists(path("datv/FITdat.txt")), earlier);
        if (earlier) {
            EXPECT_EQ(read("datv/FITdat.txt"), good);
        }
        EXPECT_EQ(fastStart(), kKept); // no fit stage reached: no fit block for the fast start
    }

    // The next start: the kept set-up comes back, with no message.
    SetUp();
    write("datv/FITdat.txt", good);
    ASSERT_EQ(form().CInputPar_f(), 0);
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    EXPECT_EQ(FitModelTest::table(table.MP), table);

    // A fit set up, then a function added without RUN FIT: the set-up of that fit is kept, and the fast
    // start takes it.
    g.icod = 5;
    write("datv/FastStart.txt", textOf(kKept));
    ASSERT_TRUE(chooseFunction("sphere"));
    ASSERT_EQ(g.nfunc, 2);
    quitprog();
    EXPECT_EQ(read("datv/FITdat.txt"), good);
    EXPECT_EQ(fastStart(), joined(kKept, linesOf(good)));
}
