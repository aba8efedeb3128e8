#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>

#include "app/history.h"
#include "fit_model_fixture.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "fit_setup/list_func.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/hostile_files.h"

namespace {

// A file's lines read through a replay reader.
struct Replay {
    explicit Replay(const history::Lines& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        file = textio::TextReader(text);
    }
    textio::TextReader file;
    int32_t count = 0;
    history::ReplayReader reader{file, count};
};

std::vector<std::string> rowTexts(FFit& f, int16_t rows) {
    std::vector<std::string> t;
    for (int16_t r = 0; r < rows; ++r)
        t.push_back(f.TParValue[r].Text() + " " + f.TParLL[r].Text() + " " + f.TParHL[r].Text() + " " +
                    f.CParStatus[r].Text());
    return t;
}

} // namespace

using FitReadBack = FitModelTest;

// A single-function block replayed after a repeated fit over two files (the user went back to one model
// for both files): the several-files choice follows the block, so that its fit launches.
TEST_F(FitReadBack, ASingleFunctionBlockAfterARepeatedFitIsFittedAsOne) {
    build({1, {{"sphere", 5, 1, 4}}});
    const history::FitBlock single = fitBlockOfForm();
    ASSERT_FALSE(single.repeated);
    form().FitUnLoadAll();
    g.ndlu = 2;
    g.iparm = 1; // left by the repeated fit before
    Replay in(history::fitBlockLines(single));
    ASSERT_EQ(in.reader.item(), "FIT");
    ASSERT_EQ(replayFitRecord(in.reader, false), 0);
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    EXPECT_NE(g.iparm, 1);
}

// The proposal buttons and their hint follow the model in the window, whichever way it came: shown for the
// sphere chosen in the catalogue, taken away by a replayed block of a model the proposal does not know, shown
// again by one of a model it knows. They stayed with the model chosen before, and a replay never showed them.
TEST_F(FitReadBack, TheProposalFollowsTheModelReadBack) {
    FFit& f = form();
    auto blockOf = [&](const TestFunction& fn) {
        f.FitUnLoadAll();
        build({1, {fn}});
        return history::fitBlockLines(fitBlockOfForm());
    };
    const history::Lines squared = blockOf({"squared_gauss", 7}), lorentz = blockOf({"2D_lorentz", 2});
    auto offered = [&] {
        return std::vector<bool>{f.CproposeStPar.Visible(), f.Cproposeandrun.Visible(), f.LpropPar.Visible()};
    };
    const std::vector<bool> none(3, false), all(3, true);

    f.FitUnLoadAll();
    build({1, {}});
    g.nfunc = g.ipic = 1;
    f.ComboFitType.Text(g.sFitType);        // the catalogue lists the models of the type the window shows
    forms::form<ListFunc>().CFunc_Click(4); // the sphere
    ASSERT_EQ(f.CFuncName[1].Caption(), "sphere");
    ASSERT_EQ(offered(), all);
    for (const auto& [name, lines, expected] :
         {std::tuple{"squared_gauss", squared, none}, std::tuple{"2D_lorentz", lorentz, all}}) {
        SCOPED_TRACE(name);
        Replay in(lines);
        ASSERT_EQ(in.reader.item(), "FIT");
        ASSERT_EQ(replayFitRecord(in.reader, false), 0);
        ASSERT_EQ(f.CFuncName[1].Caption(), name);
        EXPECT_EQ(offered(), expected);
    }
}

TEST_F(FitReadBack, AModelComesBackAsItWasRecorded) {
    const TestFunction sphere{"sphere", 5, 1, 4};
    const struct {
        const char* name;
        TestModel model;
    } cases[] = {
        {"flat background, linked parameter", {1, {sphere}}},
        {"inclined background, linked background line", {3, {sphere, {"ellipsoid", 6, 1, 5, false, "sin"}}}},
        {"tilt", {1, {sphere}, 1, true}},
        {"distribution width", {1, {{"sphere", 5, 1, 5, true}}}},
        {"repeated over two files", {1, {sphere}, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forms::form<FFit>().FitUnLoadAll();
        g.sTilt = "0.";
        form().TTilt.Text("0.");
        g.itilt = 0;
        g.tilt = 0;
        g.sMultipleFiles = ""; // the fit of one file records no several-files option
        build(c.model);
        const history::FitBlock before = fitBlockOfForm();
        const int16_t modelRows = g.MP;
        const Table table = FitModelTest::table(modelRows);
        // The replay runs the launch on what it read: every linked value is computed from its target,
        // that of a background line too (the reader keeps the value written in that line).
        const Table launched = [&] {
            Table t = table;
            for (size_t i = 0; i < t.parr.size(); ++i)
                if (t.ipa[i] == 2 && t.linkpar[i] > 0)
                    t.parr[i] = t.alink1[i] * t.parr[static_cast<size_t>(t.linkpar[i] - 1)] + t.alink2[i];
            return t;
        }();
        const std::vector<std::string> rows = rowTexts(form(), modelRows);
        auto rowNames = [&] {
            std::vector<std::string> n;
            for (int16_t r = 0; r < modelRows; ++r) n.push_back(form().LPar[r].Caption());
            return n;
        };
        const std::vector<std::string> names = rowNames();
        // What the form records once its tilt row exists (the tilt entry may only have asked for it).
        auto recorded = [] {
            const int16_t itilt = g.itilt;
            if (itilt == -1) g.itilt = 1;
            history::FitBlock b = fitBlockOfForm();
            g.itilt = itilt;
            return b;
        };
        ASSERT_TRUE(writeFitContextFile());
        ASSERT_TRUE(writeFitRecords());
        const std::string written = read("datv/FITdat.txt");

        // Read back from the history file's block through the replay, then from datv/FITdat.txt.
        for (int way = 0; way < 2; ++way) {
            forms::form<FFit>().FitUnLoadAll();
            g.MP = g.nfunc = 0;
            g.itilt = 0;
            g.sTilt = "0.";
            if (way == 0) {
                Replay in(history::fitBlockLines(before));
                ASSERT_EQ(in.reader.item(), before.repeated ? "FIT_repeated" : "FIT");
                ASSERT_EQ(replayFitRecord(in.reader, before.repeated), 0);
                if (g.MP > 0) { // "FitTest" is left for the replay
                    EXPECT_EQ(in.reader.item(), "FitTest");
                }
            } else {
                ASSERT_EQ(form().CInputPar_f(), 0);
                EXPECT_EQ(g.istat, 0);
            }
            EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
            EXPECT_EQ(recorded(), before);
            EXPECT_GE(g.MP, modelRows);
            EXPECT_EQ(FitModelTest::table(modelRows), way == 0 ? launched : table);
            EXPECT_EQ(rowTexts(form(), modelRows), rows);
            EXPECT_EQ(rowNames(), names); // the width row keeps its law's name
            EXPECT_TRUE(form().FitOK.Visible() || way == 0);
            // Only a width is taken for one (its typed values and the fit rebuild its distribution): the
            // row before read one, whose place is no width here.
            const int16_t width = c.model.functions[0].dispersion ? g.npbck + g.nptyp(1) : 0;
            for (int16_t p = 1; p <= 43; ++p) EXPECT_EQ(g.idispar(p, 1) != 0, p == width) << p;
        }
        // The block written again from what was read is the same text.
        EXPECT_EQ(history::fitBlockLines(recorded()), history::fitBlockLines(before));
        {
            textio::TextReader dat(written);
            history::Lines lines;
            for (std::string l; dat.readLine(l);) lines.push_back(l);
            EXPECT_EQ(lines, history::fitBlockLines(before));
        }

        if (c.model.tilt) {
            EXPECT_EQ(g.sTilt, "5");
            EXPECT_EQ(form().TTilt.Text(), "5");
            EXPECT_EQ(g.tilt, 5);
            EXPECT_NE(g.itilt, 0); // the tilt row is asked for
        }
        if (c.model.functions[0].dispersion) {
            EXPECT_EQ(g.idistrib(1), 2);
            EXPECT_FLOAT_EQ(g.ipdistrib(1), 0.05f);
            EXPECT_EQ(g.ipospar(g.npbck + g.nptyp(1)), 1);
        }
        if (c.model.files == 2) {
            EXPECT_EQ(g.iparm, 1);
            EXPECT_EQ(g.imult, 2);
            EXPECT_EQ(before.files.size(), 2u);
        }
        forms::clearMessages();
        g.NbSamples = 0;
        g.iparm = 0;
        g.idisp(1) = 0;
    }
}

// A width recorded as 0 installs its law all the same (the dialog starts every width at 0): the law's
// one-point row, which follows the width once it moves, as a fit or a typed value moves it. Read back as
// no law at all, the width changed nothing and its fit ended on a bound, blind to it.
TEST_F(FitReadBack, AWidthOfZeroInstallsItsLaw) {
    for (const int16_t code : {13, 14, 15}) {
        SCOPED_TRACE("width code " + std::to_string(code));
        const int16_t law = code - 12;
        forms::form<FFit>().FitUnLoadAll();
        build({1, {{"sphere", 5, 1, 5, true}}});
        history::FitBlock block = fitBlockOfForm();
        history::FitParameter& width = block.files[0].functions[0].parameters.back();
        width.code = code;
        width.value = width.low = "0";
        width.high = "0.15";
        forms::form<FFit>().FitUnLoadAll();
        g.MP = g.nfunc = 0;
        g.idistrib(1) = 0;
        for (int p = 1; p <= 43; ++p) g.idispar(p, 1) = g.idispar(p, 2) = 0;
        Replay in(history::fitBlockLines(block));
        ASSERT_EQ(in.reader.item(), "FIT");
        ASSERT_EQ(replayFitRecord(in.reader, false), 0);
        EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());

        const int16_t w = g.npbck + g.nptyp(1);
        EXPECT_EQ(g.idistrib(1), law);
        EXPECT_EQ(g.idispar(w, 1), 1);
        EXPECT_EQ(g.idispar(w, 2), law);
        EXPECT_EQ(g.parr(w), 0);
        auto spread = [] { // the factors of the row's points that count
            float lo = 1, hi = 1;
            const DistribReading r = distribReading(g, 1);
            for (int i = 1; i <= r.points; ++i)
                if (g.bdist(i, 1) > 0 && g.bdist(i, 1) >= r.cut)
                    lo = std::min(lo, g.cdist(i, 1)), hi = std::max(hi, g.cdist(i, 1));
            return hi - lo;
        };
        EXPECT_EQ(spread(), 0); // every weight at factor 1

        typeValue(w - 1, "0.1");
        EXPECT_EQ(g.idistrib(1), law);
        EXPECT_GT(spread(), 0.1f);
    }
}

// Before the first fit there is no context file: the form keeps what it shows (its defaults), and the
// context values are taken from it.
TEST_F(FitReadBack, TheContextWithoutItsFileKeepsTheValues) {
    std::remove(path("datv/FitContext.txt").c_str());
    form().FitFormInit();
    form().ComboFitType.Text("2_dim._polar");
    g.sCyclesNb = "10";
    EXPECT_EQ(readFitContext(), 0);
    EXPECT_EQ(g.sCyclesNb, "0");
    EXPECT_EQ(g.sPrecision, "0.01");
    EXPECT_EQ(g.sRobustFit, "none");
    EXPECT_EQ(g.sFitKernel, "ORN");
    EXPECT_EQ(form().ComboCyclesNb.Text(), "0");
    EXPECT_EQ(g.ifonc, 330);
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    EXPECT_TRUE(form().Visible());
}

TEST_F(FitReadBack, ReplayedContextLinesOldAndShort) {
    const std::string tail15 = " keyboard centered none 0. repeated_function";
    const struct {
        std::string line;
        bool message;
        std::string symmetry, tilt, multiple;
    } cases[] = {
        // The older writer's " none": one more field, read as it was meant.
        {"1_dimension ORN none no  none 10 0.01 1/5 0 0" + tail15, false, "none", "0.", "repeated_function"},
        // 13 blanks: the fifteenth value stays.
        {"2_dim._XY ORN none no none 10 0.01 1/5 0 0 keyboard centered none 7", false, "none", "7", "kept"},
        // 12 blanks: the message, and the defaults from value 9 on.
        {"2_dim._XY ORN none no none 10 0.01 1/5 0 0 mouse not_centered", true, "none", "0.", "straight"},
    };
    form(); // loaded before a block is open
    for (const auto& c : cases) {
        forms::clearMessages();
        g.sMultipleFiles = "kept";
        Replay in({c.line, c.line.starts_with("1_") ? "dimension 1" : "dimension 2"});
        g.fitReader = &in.reader;
        g.iOldProcess = 1;
        readFitContext();
        g.fitReader = nullptr;
        g.iOldProcess = 0;
        EXPECT_EQ(forms::shownMessages().size(), c.message ? 1u : 0u) << c.line;
        if (c.message) {
            EXPECT_EQ(forms::shownMessages()[0], "Some data are missing in   " + c.line);
        }
        EXPECT_EQ(g.sSymmetry, c.symmetry) << c.line;
        EXPECT_EQ(g.sCyclesNb, "10") << c.line;
        EXPECT_EQ(g.sTilt, c.tilt) << c.line;
        EXPECT_EQ(g.sMultipleFiles, c.multiple) << c.line;
        EXPECT_EQ(in.count, 2);                                  // the dimension line was read too
        EXPECT_EQ(g.idimfunc, c.line.starts_with("1_") ? 1 : 2); // the fit type has the last word
    }
}

// A cycle count the fit window would refuse, in datv/FITdat.txt or datv/FitContext.txt, is refused where it
// is read, with its line: the context stays as it was, and no fit of 1E+10 cycles is set up.
TEST_F(FitReadBack, ACycleCountBeyondTheWindowsIsRefusedWithItsLine) {
    build({1, {{"sphere", 5, 1, 4}}});
    ASSERT_TRUE(writeFitRecords());
    const std::string setUp = read("datv/FITdat.txt");
    ASSERT_NE(setUp.find(" none 10 0.01 "), std::string::npos) << setUp;
    for (const std::string cycles : {"2147483648", "1e10", "1e39", "100000"}) {
        SCOPED_TRACE(cycles);
        const std::string why = "The number of cycles \"" + cycles + "\" is not a number from 0 to 100.";
        std::string text = setUp;
        text.replace(text.find(" none 10 0.01 "), 14, " none " + cycles + " 0.01 ");
        write("datv/FITdat.txt", text);
        build({1, {{"sphere", 5, 1, 4}}});
        form().ComboCyclesNb.Text("20");
        g.sCyclesNb = "20";
        forms::clearMessages();
        form().CInputPar_f();
        EXPECT_EQ(g.istat, 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u) << testing::PrintToString(forms::shownMessages());
        const std::string& m = forms::shownMessages()[0];
        EXPECT_NE(m.find("line 2 of datv/FITdat.txt"), std::string::npos) << m;
        EXPECT_TRUE(m.ends_with(why)) << m;
        EXPECT_EQ(g.sCyclesNb, "20");
        EXPECT_EQ(form().ComboCyclesNb.Text(), "20");
        EXPECT_EQ(g.MP, 0);
        EXPECT_FALSE(form().FitOK.Visible());

        write("datv/FitContext.txt",
              "2_dim._XY\r\nORN\r\nnone\r\nno\r\nnone\r\n" + cycles +
                  "\r\n0.01\r\n1/5\r\n0.\r\n0.\r\nkeyboard\r\ncentered\r\nnone\r\n0.\r\n"
                  "straight\r\n");
        g.sPrecision = "0.5";
        forms::clearMessages();
        EXPECT_EQ(readFitContext(), 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u) << testing::PrintToString(forms::shownMessages());
        EXPECT_EQ(forms::shownMessages()[0], "The fit context cannot be read, line 6 of " +
                                                 path("datv/FitContext.txt") + ":\n\r" + cycles + "\n\r" +
                                                 why);
        EXPECT_EQ(g.sCyclesNb, "20");
        EXPECT_EQ(g.sPrecision, "0.5");
    }
}

// A "dimension" line datv/FITdat.txt holds against its fit type is refused with its line, the context as
// it was: a one-dimensional model in a two-dimensional fit ran in two dimensions.
TEST_F(FitReadBack, ADimensionOtherThanTheFitTypesIsRefusedWithItsLine) {
    build({1, {{"sphere", 5, 1, 4}}});
    ASSERT_TRUE(writeFitRecords());
    const std::string setUp = read("datv/FITdat.txt");
    ASSERT_NE(setUp.find("\r\ndimension 2\r\n"), std::string::npos) << setUp;
    for (const std::string dimension : {"dimension 1 Q", "dimension 1", "dimension x"}) {
        SCOPED_TRACE(dimension);
        std::string text = setUp;
        text.replace(text.find("dimension 2"), 11, dimension);
        write("datv/FITdat.txt", text);
        build({1, {{"sphere", 5, 1, 4}}});
        g.sCyclesNb = "20";
        forms::clearMessages();
        form().CInputPar_f();
        EXPECT_EQ(g.istat, 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u) << testing::PrintToString(forms::shownMessages());
        const std::string& m = forms::shownMessages()[0];
        EXPECT_NE(
            m.find("line 3 of datv/FITdat.txt:\n\r" + dimension + "\n\rThe dimension of the model (field 2)"),
            std::string::npos)
            << m;
        EXPECT_EQ(g.sCyclesNb, "20");
        EXPECT_EQ(g.idimfunc, 2);
        EXPECT_EQ(g.MP, 0);
    }
}

TEST_F(FitReadBack, TheLoaderOutsideAReadingModeKeepsTheModel) {
    build({1, {{"sphere", 5, 1, 4}}});
    const Table t = table(g.MP);
    const int16_t nfunc = g.nfunc;
    form().formLoad_f();
    EXPECT_EQ(g.nfunc, nfunc);
    EXPECT_EQ(table(g.MP), t);
    EXPECT_TRUE(form().TParValue.exists(t.MP - 1));
}

TEST_F(FitReadBack, ABadLineIsNamedAndLeavesAClearedForm) {
    build({1, {{"sphere", 5, 1, 4}}});
    ASSERT_TRUE(writeFitRecords());
    const std::string good = read("datv/FITdat.txt");
    const struct {
        std::string from, to;
        int line;
    } cases[] = {
        {"functions 1", "function 1", 6},
        {"background 1", "background 1 1", 4},
        {"1 11 31 fitted", "1 11 31 fited", 5},
    };
    for (const auto& c : cases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        write("datv/FITdat.txt", text);
        build({1, {{"sphere", 5, 1, 4}}});
        forms::clearMessages();
        form().FitOK.Visible(true);
        form().CInputPar_f();
        EXPECT_EQ(g.istat, 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.to;
        EXPECT_NE(forms::shownMessages()[0].find("line " + std::to_string(c.line)), std::string::npos)
            << forms::shownMessages()[0];
        EXPECT_EQ(g.MP, 0);
        EXPECT_EQ(g.nfunc, 0);
        EXPECT_EQ(g.ityp(1), 0);
        EXPECT_FALSE(form().FitOK.Visible());
        EXPECT_FALSE(form().CTestF.Visible());
    }
}

TEST_F(FitReadBack, ABlockForTwoFilesIsRefusedWithAnotherNumberLoaded) {
    build({1, {{"sphere", 5, 1, 4}}, 2});
    ASSERT_TRUE(writeFitRecords());
    for (int16_t nb : {0, 2}) {
        build({1, {{"sphere", 5, 1, 4}}});
        g.NbSamples = nb;
        forms::clearMessages();
        form().CInputPar_f();
        ASSERT_EQ(forms::shownMessages().size(), 1u) << nb;
        EXPECT_NE(forms::shownMessages()[0].find("2 data file(s), " + std::to_string(nb + 1) + " are loaded"),
                  std::string::npos)
            << forms::shownMessages()[0];
        EXPECT_EQ(g.MP, 0);
        EXPECT_FALSE(form().FitOK.Visible());
    }
}

// A datv/FITdat.txt that cannot serve: one message, naming the file and what is wrong with it; then the
// actions show as after any reading.
TEST_F(FitReadBack, AnUnreadableSetUpFileIsNamedWithItsCause) {
    const std::string file = path("datv/FITdat.txt");
    const struct {
        const char* name;
        std::function<void()> make;
        std::string cause;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove_all(file); }, "does not exist"},
        {"pipe", [&] { makeHostile(file, Hostile::Pipe); }, "is not an ordinary file"},
        {"folder", [&] { makeHostile(file, Hostile::Directory); }, "is a folder"},
        {"link to a device", [&] { makeHostile(file, Hostile::DevZeroLink); }, "is not an ordinary file"},
        {"3 GB",
         [&] {
             removeHostile(file);
             write("datv/FITdat.txt", "FIT\r\n");
             std::filesystem::resize_file(file, 3'000'000'000ull);
         },
         "is too large"},
        {"empty", [&] { write("datv/FITdat.txt", ""); }, "is empty"},
        {"no FIT line", [&] { write("datv/FITdat.txt", "2_dim._XY ORN\r\ndimension 2\r\n"); },
         "does not start with the line FIT"},
        {"a long first line", [&] { write("datv/FITdat.txt", std::string(100000, 'x') + "\r\n"); },
         "line 1 is \"" + std::string(40, 'x') + "…\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        forms::clearMessages();
        form().FAction.Visible(false);
        EXPECT_EQ(form().CInputPar_f(), 0);
        EXPECT_EQ(g.istat, 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        const std::string& m = forms::shownMessages()[0];
        EXPECT_TRUE(m.starts_with("This action produced an error, the context is wrong\n\r")) << m;
        EXPECT_NE(m.find("datv/FITdat.txt"), std::string::npos) << m;
        EXPECT_NE(m.find(c.cause), std::string::npos) << m;
        EXPECT_TRUE(form().FAction.Visible());
        EXPECT_EQ(g.iInputPar, 0);
        EXPECT_EQ(g.fitReader, nullptr);
    }
    removeHostile(file);
}

// After a set-up was refused the window takes a new model as a fresh one does: a background and a sphere
// give RUN FIT and the test calculation again.
TEST_F(FitReadBack, ARefusedSetUpLeavesTheWindowReadyForANewModel) {
    write("datv/FITdat.txt", "FIT\r\n2_dim._XY ORN none no none 10 0.01 none 0 0 keyboard centered none 0. "
                             "single_function\r\ndimension 2\r\nbackground 1\r\n0 0 0  0 0\r\n");
    FFit& f = form();
    f.CInputPar_f();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_NE(forms::shownMessages()[0].find("line 5"), std::string::npos) << forms::shownMessages()[0];
    ASSERT_EQ(g.MP, 0);

    forms::clearMessages();
    f.Cbackground_Click();
    typeValue(0, "7");
    ASSERT_TRUE(chooseFunction("sphere"));
    ASSERT_EQ(g.MP, 3);
    typeValue(1, "10000");
    typeValue(2, "3");
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    EXPECT_TRUE(f.FAction.Visible());
    EXPECT_TRUE(f.FAction.Enabled());
    EXPECT_TRUE(f.FitOK.Visible());
    EXPECT_TRUE(f.CTestF.Visible());
    EXPECT_EQ(f.FitOK_f(), 0);
    EXPECT_EQ(g.MP, 3);
}

// A set-up with a fitted centre comes back with its centre rows whether or not it has a tilt, read from
// the history's block or from datv/FITdat.txt, with the rows and names the centre entry gives.
TEST_F(FitReadBack, TheCentreRowsComeBackWithOrWithoutATilt) {
    for (const bool tilt : {false, true}) {
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(std::string(tilt ? "tilt" : "no tilt") + (way == 0 ? ", replay" : ", FITdat"));
            form().Cdelete_Click();
            g.sTilt = "0.";
            g.imask = 3;
            g.Centre(g.Nbc + 1) = 64.5f;
            g.Centre(g.Nbc + 21) = 60.5f;
            build({1, {{"sphere", 5, 1, 4}}, 1, tilt});
            FFit& f = form();
            f.ComboCentreFit.AddItem("yes");
            f.ComboCentreFit.Text("yes");
            f.ComboCentreFit_Click();
            ASSERT_EQ(g.icentrefit, 1);
            const int16_t rows = g.MP;
            std::vector<std::string> names;
            for (int16_t r = 0; r < rows; ++r) names.push_back(f.LPar[r].Caption());
            ASSERT_EQ(names.back(), "Y0");
            const std::vector<std::string> texts = rowTexts(f, rows);
            const history::FitBlock before = fitBlockOfForm();
            ASSERT_TRUE(writeFitContextFile());
            ASSERT_TRUE(writeFitRecords());

            f.FitUnLoadAll();
            g.sCentreFit = "no";
            f.ComboCentreFit.Text("no");
            if (way == 0) {
                Replay in(history::fitBlockLines(before));
                ASSERT_EQ(in.reader.item(), "FIT");
                ASSERT_EQ(replayFitRecord(in.reader, false), 0);
            } else {
                ASSERT_EQ(f.CInputPar_f(), 0);
            }
            EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
            EXPECT_EQ(g.icentrefit, 1);
            ASSERT_EQ(g.MP, rows);
            std::vector<std::string> namesBack;
            for (int16_t r = 0; r < rows; ++r) namesBack.push_back(f.LPar[r].Caption());
            EXPECT_EQ(namesBack, names);
            EXPECT_EQ(rowTexts(f, rows), texts);
            EXPECT_EQ(g.iparcode(g.nfuncx, 1), 1);
            EXPECT_EQ(g.iparcode(g.nfuncx, 2), 2);
            forms::clearMessages();
        }
    }
}

// A value or bound is refused where the fit's single-float arithmetic on it (a third and three times it, as
// bounds, end values and the results panel take them) would overflow, and so is a link that computes such
// a value: the message names the line, and no formatting diagnostic shows. Values up to that limit read.
TEST_F(FitReadBack, AValueWhoseArithmeticOverflowsIsRefusedWithItsLine) {
    build({1, {{"sphere", 5, 1, 4}}});
    ASSERT_TRUE(writeFitRecords());
    const std::string good = read("datv/FITdat.txt");
    // Line 5 is the background line "1 11 31 fitted ...", line 9 the sphere's second parameter (linked to
    // the first with a = 1 and b = 0.5).
    const struct {
        const char *from, *to;
        int line; // 0: read
    } cases[] = {
        {"1 11 31 fitted", "3.4e38 11 31 fitted", 5},
        {"1 11 31 fitted", "-3.4E+38 11 31 fitted", 5},
        {"1 11 31 fitted", "1 -1.2e38 31 fitted", 5},
        {"1 11 31 fitted", "1 11 1e39 fitted", 5},
        {"1 11 31 fitted", "1 11 31 fitted", 0},
        {"1 11 31 fitted", "1.1e38 1e37 1.13e38 fitted", 0},
        {" 1 0.5", " 1e38 0.5", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = good;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        write("datv/FITdat.txt", text);
        forms::clearMessages();
        form().CInputPar_f();
        if (c.line == 0) {
            EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
            EXPECT_GT(g.MP, 0);
            continue;
        }
        EXPECT_EQ(g.istat, 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u) << testing::PrintToString(forms::shownMessages());
        const std::string& m = forms::shownMessages()[0];
        EXPECT_NE(m.find("line " + std::to_string(c.line)), std::string::npos) << m;
        EXPECT_NE(m.find("too large"), std::string::npos) << m;
        EXPECT_EQ(m.find("FD2"), std::string::npos) << m;
        EXPECT_EQ(g.MP, 0);
    }
}
