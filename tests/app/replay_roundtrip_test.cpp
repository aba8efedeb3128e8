// A treatment of the sample done through the windows, replayed from its history file in a fresh program
// directory: the same stored curve files and set-up files, and the same fitted parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/history.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "graphics/fmodeldat.h"
#include "input_classic/fenterdata.h"
#include "input_classic/file_choice.h"
#include "input_classic/layout.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fit_clicks.h"
#include "support/weak_water.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void enter(forms::TextBox& box, const std::string& text, const std::function<void(int&)>& keyPress) {
    box.Text(text);
    int key = 13;
    keyPress(key);
}

class ReplayRoundTrip : public ClassicSampleTest {
protected:
    // The text files the treatment leaves, the stored curves and the selected cells, with the program
    // directory taken out of the paths they name. The fit set-up files are written again from the
    // form's boxes, which the replay shows in another format.
    std::map<std::string, std::string> written() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir + "tmp")) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("st") || name.starts_with("results_") || name.ends_with(".jpg") ||
                name == "treatment.txt")
                continue;
            files["tmp/" + name] = withoutDir(readTextFile(e.path().string()));
        }
        files["datv/VRQfilter.txt"] = read("datv/VRQfilter.txt");
        files["datv/Hole.txt"] = read("datv/Hole.txt");
        return files;
    }
    std::string withoutDir(std::string text) const {
        for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<dir>/");
        return text;
    }
    std::vector<double> parameters() const {
        std::vector<double> p;
        for (int i = 1; i <= g.MP; ++i) p.push_back(g.parr(i));
        return p;
    }

    std::vector<double> errors() const {
        std::vector<double> e;
        for (int i = 1; i <= g.MP; ++i) e.push_back(g.parError(i));
        return e;
    }

    static void gridOnTheMap() {
        FMenuMap& map = forms::form<FMenuMap>();
        map.CgridMap.Click();
        map.CMapOK.Click();
    }
    static void storeGroup(const std::string& suffix) {
        Form3& w = forms::form<Form3>();
        w.Cxystorg_Click();
        enter(w.TStorgSuffixa, suffix, [&](int& k) { w.TStorgSuffixa_KeyPress(k); });
    }

    // What a treatment leaves: its history, the steps recorded for a serial run, the files written.
    struct Treatment {
        std::string history, seqSteps;
        std::map<std::string, std::string> files;
    };
    Treatment left() const { return {readTextFile(g.histoPath), read("datv/store_seq.txt"), written()}; }

    // The replay button on `history` in a fresh program directory, a new start of the program; the
    // messages it showed.
    std::vector<std::string> replayFresh(const std::string& history) { return replayInFreshProgram(history); }

    // The same replay, which may show no message.
    Treatment replayedInFreshDir(const std::string& history) {
        EXPECT_EQ(replayFresh(history), std::vector<std::string>{});
        return left();
    }

    // The user's history replayed, then the history that replay wrote replayed in its turn: each gives
    // the user's files byte for byte, records the same serial-run steps and writes the user's history
    // again. `check` looks at the program after each replay.
    void expectReplayedTwice(const Treatment& user, const std::function<void()>& check) {
        std::string replayed = user.history;
        for (const char* pass : {"the user's history", "the history of its replay"}) {
            SCOPED_TRACE(pass);
            const Treatment again = replayedInFreshDir(replayed);
            check();
            for (const auto& [name, text] : user.files) {
                ASSERT_TRUE(again.files.count(name)) << name;
                EXPECT_TRUE(again.files.at(name) == text)
                    << name << firstDifference(again.files.at(name), text);
            }
            EXPECT_EQ(again.files.size(), user.files.size());
            EXPECT_TRUE(again.history == user.history) << firstDifference(again.history, user.history);
            EXPECT_EQ(again.seqSteps, user.seqSteps);
            replayed = again.history;
        }
    }

    // The first steps of a treatment: the data read and confirmed, the ring, a hole and the map's grid.
    void ringHoleAndGrid() {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        typedHole({{"70", "60"}, {"80", "70"}});
        gridOnTheMap();
    }

    // The README's treatment; with `endFitInCycle` the user clicks "end fit" during that cycle of the fit.
    void treat(const std::string& radius = "3", const std::string& cycles = "3",
               const std::string& symmetry = "none", int32_t endFitInCycle = 0) {
        ringHoleAndGrid();
        Form3& w = forms::form<Form3>();
        logLogGraph(); // the new abscissa sets the regrouping of the stored group
        storeGroup("run1");

        ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", radius, cycles));
        ASSERT_EQ(g.MP, 3);
        FFit& fit = forms::form<FFit>();
        fit.ComboSymmetry.Text(symmetry);
        fit.ComboSymmetry_Click();
        std::optional<ClickInCycle> endFit;
        if (endFitInCycle > 0) endFit.emplace(w.Cfit, endFitInCycle);
        fit.FitOK_Click();
        if (endFit) {
            ASSERT_TRUE(endFit->clicked());
        }
    }

    // Limits typed in the graph settings, as the user gives them: the zone clicked, each box's text then
    // Enter, OK.
    static void typedLimits(const std::string& zone, const std::string& low, const std::string& high) {
        openGraphSettings(zone);
        FMenuScal& scales = forms::form<FMenuScal>();
        const bool abscissa = zone == "abscissa";
        forms::TextBox& lo = abscissa ? scales.TxtXmin : scales.TxtYMin;
        forms::TextBox& hi = abscissa ? scales.TxtXmax : scales.TxtYMax;
        enter(lo, low, [&](int& k) { abscissa ? scales.TxtXmin_KeyPress(k) : scales.TxtYMin_KeyPress(k); });
        enter(hi, high, [&](int& k) { abscissa ? scales.TxtXmax_KeyPress(k) : scales.TxtYMax_KeyPress(k); });
        scales.CScalOK_Click();
    }

    // The sample map read and confirmed, the ring, and the README's sphere fitted in two dimensions.
    void fitTheMapInTwoDimensions() {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "3"));
        forms::form<FFit>().FitOK_Click();
        ASSERT_GT(g.lclast, 0);
    }

    // The input's buttons that read its files and confirm them.
    enum class Confirm { ReadThenOK, ReadFilesOK, ReadFilesOKDraw, None };
    // A sphere's curve (simple_1D) in a file of the user's outside the program directory (a fresh one
    // reads it there too), read alone and confirmed (by default with "Read files OK draw"); the folder,
    // which the test removes.
    std::string readSphereCurve(Confirm confirm = Confirm::ReadFilesOKDraw) {
        std::string curve;
        for (int i = 0; i < 60; ++i) {
            const double q = 0.01 + 0.005 * i, t = q * 50;
            const double v = 0.1 + 1000 * std::pow(3 * (std::sin(t) - t * std::cos(t)) / (t * t * t), 2);
            char line[80];
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\r\n", q, v * (1 + 0.01 * ((i * 7) % 5 - 2)),
                          0.03 * v);
            curve += line;
        }
        const std::string folder = dir.substr(0, dir.size() - 1) + "_curves/";
        fs::create_directories(folder);
        writeTextFile(folder + "curve.txt", curve);
        {
            // The source and the curve chosen in the form: with data in force, its choice.
            const InputAsShown choice;
            g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = folder + "curve.txt";
            f->Datatype.Text("simple_1D");
            f->Datatype_Click();
            g.iRefFile = g.iCalFile = g.iBckFile = 0;
            g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
        }
        switch (confirm) {
        case Confirm::ReadThenOK:
            f->CReadFiles_Click();
            f->EnterDataOK_Click();
            break;
        case Confirm::ReadFilesOK:
            f->CreadFilesOK_Click();
            break;
        case Confirm::ReadFilesOKDraw:
            f->CreadFilesOKDraw_Click();
            break;
        case Confirm::None:
            break;
        }
        return folder;
    }

    // A treatment through every record whose numbers a replay checks again: the ring, a hole, the map's
    // grid, a typed colour-scale maximum, ordinate limits one single-float step apart (1 and the next
    // single, typed 1.0000001), a stored group, and the README's fit stopped by "end fit" in its second
    // cycle, or in its final evaluation.
    Treatment limitsOneStepApart(bool endFitInFinalEvaluation = false) {
        ringHoleAndGrid();
        Form3& w = forms::form<Form3>();
        enter(w.Tamax2, "3000", [&](int& k) { w.Tamax2_KeyPress(k); });
        typedLimits("ordinate", "1", "1.0000001");
        EXPECT_EQ(g.ymin, 1.0);
        EXPECT_EQ(g.ymax, static_cast<double>(std::nextafter(1.0f, 2.0f)));
        storeGroup("run1");
        EXPECT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "10"));
        {
            const ClickWhen endFit(w.Cfit, [endFitInFinalEvaluation] {
                return endFitInFinalEvaluation ? g.finalEvaluations > 0 : g.lc >= 2;
            });
            forms::form<FFit>().FitOK_Click();
            EXPECT_TRUE(endFit.clicked());
        }
        return left();
    }
};

TEST_F(ReplayRoundTrip, TheReplayGivesTheSameFilesAndParameters) {
    treat();
    const std::vector<double> fitted = parameters();
    ASSERT_EQ(fitted.size(), 3u);
    const std::map<std::string, std::string> files = written();
    ASSERT_TRUE(files.count("tmp/KQsphere_run1.txt"));
    // The history of the treatment, its fit recorded after the fit's block.
    const std::string history = readTextFile(g.histoPath);
    for (const char* keyword : {"Filter\r\n", "Hole\r\n", "MAPparameters\r\n", "GRAPHparameters\r\n",
                                "Store QOLMIR\r\n", "FIT\r\n", "FitTest\r\nFitOK\r\n"})
        EXPECT_NE(history.find(keyword), std::string::npos) << keyword;

    // A fresh program directory, a new start of the program.
    for (const std::string& m : replayFresh(history)) EXPECT_TRUE(m.starts_with("errors unavailable")) << m;

    EXPECT_EQ(parameters(), fitted);
    const std::map<std::string, std::string> again = written();
    for (const auto& [name, text] : files) {
        ASSERT_TRUE(again.count(name)) << name;
        EXPECT_EQ(again.at(name), text) << name;
    }
}

// The treatment's history replayed after a restart ends with the fits of the treatment: the same fitted
// values, errors and report, bit for bit, also from a start value the results display would round.
TEST_F(ReplayRoundTrip, TheReplayRedoesTheFitWithItsErrors) {
    // The README's fit: 20 cycles, then "Run" fits on from the values shown until the errors show.
    treat("3.14159", "20");
    forms::form<Form3>().CFit2_Click();
    ASSERT_EQ(g.errorsUnavailable, 0);
    const std::vector<double> fitted = parameters(), fittedErrors = errors();
    const double khi2 = g.khi2sum;
    const std::string report = read("final_matrix.txt");
    ASSERT_EQ(fitted.size(), 3u);
    ASSERT_GT(g.lclast, 0);
    const std::string history = readTextFile(g.histoPath);
    ASSERT_TRUE(history.ends_with("FitTest\r\nFitOK\r\n")) << history;

    replayFresh(history);
    EXPECT_EQ(parameters(), fitted);
    EXPECT_EQ(errors(), fittedErrors);
    EXPECT_EQ(g.khi2sum, khi2);
    EXPECT_EQ(read("final_matrix.txt"), report);
    // The replay records the fit as the treatment did: its own history replays to the same end.
    EXPECT_TRUE(readTextFile(g.histoPath).ends_with("FitTest\r\nFitOK\r\n"));
}

// A fit with a symmetry of the model replays with that symmetry: the same model, the same parameters.
TEST_F(ReplayRoundTrip, AFitReplaysWithItsSymmetry) {
    treat("3", "3", "versus_X_axis");
    ASSERT_EQ(g.isym, 1);
    const std::vector<double> fitted = parameters();
    const double khi2 = g.khi2sum;

    replayFresh(readTextFile(g.histoPath));
    EXPECT_EQ(forms::form<FFit>().ComboSymmetry.Text(), "versus_X_axis");
    EXPECT_EQ(g.sSymmetry, "versus_X_axis");
    EXPECT_EQ(g.isym, 1);
    EXPECT_EQ(parameters(), fitted);
    EXPECT_EQ(g.khi2sum, khi2);
}

// The user's steps: RUN FIT of 100 cycles, "end fit" during cycle 2, QUIT; after a restart, "Replay
// process" of that history gives back the fit as the user stopped it: the same parameters, khi2 and fit
// status, bit for bit, and the results panel says that the fit was stopped.
TEST_F(ReplayRoundTrip, AStoppedFitReplaysToWhereTheUserStoppedIt) {
    treat("3", "100", "none", 2);
    Form3& w = forms::form<Form3>();
    const auto panel = [] {
        Form3& p = forms::form<Form3>();
        return std::vector<std::string>{p.Lkhi2[1].Caption(), p.Lkhi2[2].Caption(), p.Lkhi2[4].Caption()};
    };
    const std::vector<std::string> shown = panel();
    EXPECT_EQ(shown[1], "eval: fit stopped by end");
    EXPECT_EQ(g.lclast, 3); // the two cycles, then the line of the end command
    EXPECT_EQ(g.sStatCyc(3), "Fit ended because end command");
    const std::vector<double> stopped = parameters();
    const double khi2 = g.khi2sum;
    w.CmdQuit_Click();
    ASSERT_TRUE(forms::programEnding());
    const std::string history = readTextFile(g.histoPath);
    ASSERT_TRUE(history.ends_with("FitTest\r\nFitOK\r\nstopped_at_cycle 3\r\n")) << history;

    replayFresh(history);
    EXPECT_EQ(parameters(), stopped);
    EXPECT_EQ(g.khi2sum, khi2);
    EXPECT_EQ(g.lclast, 3);
    EXPECT_EQ(panel(), shown);
    EXPECT_TRUE(readTextFile(g.histoPath).ends_with("FitOK\r\nstopped_at_cycle 3\r\n"));
}

} // namespace

namespace {

// A treatment without a fit, through every step a history records besides the fit: filter, a hole, the
// restore of the removed pixels, the hole window's "Go" (the hole of datv/Hole.txt again), the map
// settings, a typed colour-scale maximum, the graph settings and a stored group. The history it writes
// replays to the same files; the history that replay writes replays to the same files again and is the
// same history.
TEST_F(ReplayRoundTrip, AReplayedHistoryIsRecordedAsTheUsersWas) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    typedHole({{"70", "60"}, {"80", "70"}});
    forms::form<FHole>().CRestRemPix.Click();
    // The hole of datv/Hole.txt, taken out again.
    Form3& w = forms::form<Form3>();
    w.Chole2_Click();
    const long inHole = (75 - 1) * g.ny + 65;
    ASSERT_EQ(g.SampleInt(inHole), 0.0f);

    gridOnTheMap();
    enter(w.Tamax2, "3000", [&](int& k) { w.Tamax2_KeyPress(k); });
    logLogGraph();
    storeGroup("run1");
    const Treatment user = left();
    ASSERT_TRUE(user.files.count("tmp/KQsphere_run1.txt"));
    expectReplayedTwice(user, [&] { EXPECT_EQ(g.SampleInt(inHole), 0.0f) << "the hole is out again"; });
}

// The README's fit, then the fit window's other steps that a history records: a test calculation, two
// restores of previous parameters, "Run" from the restored values, the start-parameter proposal with
// "and run", and two restores again. The history replays to the same fitted values, fit set-up files and
// restored values; the replay records one block per fit, each step once, so that the history it writes
// is the user's again.
TEST_F(ReplayRoundTrip, AReplayedFitIsRecordedAsTheUsersWas) {
    treat();
    Form3& w = forms::form<Form3>();
    FFit& fit = forms::form<FFit>();
    w.Cfit_Click();
    fit.CTestF_Click();
    w.Cfit_Click();
    fit.CRestPrevPar_Click();
    fit.CRestPrevPar_Click();
    w.CFit2_Click();
    w.Cfit_Click();
    fit.Cproposeandrun_Click();
    ASSERT_EQ(forms::form<FFit>().FitOK.Visible(), true);
    const std::vector<double> fitted = parameters();
    ASSERT_EQ(fitted.size(), 3u);
    // Two layers back: the start values of "Run", a set-up of its own among the previous parameters.
    w.Cfit_Click();
    fit.CRestPrevPar_Click();
    fit.CRestPrevPar_Click();
    const auto boxes = [] {
        std::vector<std::string> t;
        for (int r = 0; r < g.MP; ++r) t.push_back(forms::form<FFit>().TParValue[r].Text());
        return t;
    };
    const std::vector<std::string> restored = boxes();

    const Treatment user = left();
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = user.history.find("\n" + line + "\r\n"); at != std::string::npos;
             at = user.history.find("\n" + line + "\r\n", at + 1))
            ++n;
        return n;
    };
    // Four blocks, each closed by "FitTest"; three fits; two restores; one proposal.
    EXPECT_EQ(count("FIT"), 4u);
    EXPECT_EQ(count("FitTest"), 4u);
    EXPECT_EQ(count("FitOK"), 3u);
    EXPECT_EQ(count("FitContext"), 4u);
    EXPECT_EQ(count("ProposeParam"), 1u);
    std::map<std::string, std::string> setUp;
    for (const char* file : {"datv/FITdat.txt", "final_matrix.txt"}) setUp[file] = read(file);
    // The resolutions as typed ("0.") stay in datv/FitContext.txt alone; the block carries their values.
    const auto context = [&] {
        std::vector<std::string> lines = splitLines(read("datv/FitContext.txt"));
        for (size_t i : {8u, 9u})
            if (i < lines.size()) lines[i] = std::to_string(std::stod(lines[i]));
        return lines;
    };
    const std::vector<std::string> userContext = context();
    expectReplayedTwice(user, [&] {
        EXPECT_EQ(parameters(), fitted);
        for (const auto& [file, text] : setUp)
            EXPECT_TRUE(read(file) == text) << file << firstDifference(read(file), text);
        EXPECT_EQ(context(), userContext);
        EXPECT_EQ(boxes(), restored);
    });
}

// Ordinate limits one single-float step apart, typed in the graph settings: the history gives back the
// limits the graph took, and replays, as does the history of its replay.
TEST_F(ReplayRoundTrip, LimitsOneStepApartReplayTwice) {
    const Treatment user = limitsOneStepApart();
    ASSERT_NE(user.history.find(" 1 1.0000001 "), std::string::npos) << user.history;
    expectReplayedTwice(user, [] {
        EXPECT_EQ(g.ymin, 1.0);
        EXPECT_EQ(g.ymax, static_cast<double>(std::nextafter(1.0f, 2.0f)));
    });
}

// What the replay of a record does: plays it as written, the history of the replay then the user's
// again; or stops at its line with one message, nothing after it played. Records are changed in the
// user's history: a colour scale of limits one step apart, limits that are no numbers, a byte-order mark
// before a record or a line (as two histories joined in an editor hold it), lines before the data input,
// and a graph record of more fields than its layout and a font name hold.
TEST_F(ReplayRoundTrip, EachRecordReplaysAsWrittenOrStopsAtItsLine) {
    // The same treatment with its fit stopped in the final evaluation, in a program directory of its own.
    const Treatment finalUser = limitsOneStepApart(true);
    const std::string& finalStop = finalUser.history;
    const size_t finalMark = finalStop.rfind("\nstopped_in_final_evaluation ");
    ASSERT_NE(finalMark, std::string::npos) << finalStop;
    const int32_t finalEvaluations = g.finalEvaluations;
    SetUp();
    const Treatment user = limitsOneStepApart();
    const std::string& h = user.history;
    const std::string mark = "\xEF\xBB\xBF";
    // Where the first record of a keyword starts, and the number of its argument line.
    const auto recordAt = [&](const std::string& keyword) {
        const size_t at = h.find("\n" + keyword + "\r\n");
        EXPECT_NE(at, std::string::npos) << keyword;
        return at + 1;
    };
    const auto argumentLineOf = [&](size_t at) {
        return static_cast<int>(std::count(h.begin(), h.begin() + static_cast<long>(at), '\n')) + 2;
    };
    const auto insertedAt = [&](size_t at, const std::string& text) {
        std::string t = h;
        t.insert(at, text);
        return t;
    };
    const auto before = [&](const std::string& keyword, const std::string& text) {
        return insertedAt(recordAt(keyword), text);
    };
    // The history with the argument line of the record at `at` changed.
    const size_t map = recordAt("MAPparameters"), graph = recordAt("GRAPHparameters");
    const auto withLine = [&](size_t at, const std::function<void(std::vector<std::string>&)>& change) {
        const size_t from = h.find("\r\n", at) + 2, to = h.find("\r\n", from);
        std::vector<std::string> fields = history::fieldsOf(h.substr(from, to - from));
        change(fields);
        std::string line;
        for (const std::string& field : fields) line += (line.empty() ? "" : " ") + field;
        std::string t = h;
        t.replace(from, to - from, line);
        return t;
    };
    const auto mapLimits = [&](const std::string& max, const std::string& min) {
        return withLine(map, [&](std::vector<std::string>& f) {
            f[3] = max;
            f[4] = min;
        });
    };
    // The text in UTF-16 (little-endian), with its byte-order mark, as an editor saves it.
    const auto utf16 = [](const std::string& text) {
        std::string t = "\xFF\xFE";
        for (const char c : text) t += std::string{c, '\0'};
        return t;
    };
    const auto lineCount = [](const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    const size_t fit = recordAt("FIT");
    const auto fitContext = [&](size_t field, const std::string& text) {
        return withLine(fit, [&](std::vector<std::string>& f) { f[field] = text; });
    };
    // The fit block's "dimension" line, after its context line.
    const auto dimensionLine = [&](const std::string& line) {
        const size_t from = h.find("\r\n", h.find("\r\n", fit) + 2) + 2, to = h.find("\r\n", from);
        EXPECT_EQ(h.substr(from, to - from), "dimension 2");
        std::string t = h;
        t.replace(from, to - from, line);
        return t;
    };
    const auto graphLimit = [&](size_t field, const std::string& text) {
        return withLine(graph, [&](std::vector<std::string>& f) { f[field] = text; });
    };
    const auto graphFields = [&](size_t count) {
        return withLine(graph, [&](std::vector<std::string>& f) { f.resize(count, "0"); });
    };

    struct Row {
        std::string name, text;
        // Played as written: the history the replay writes (the user's when empty). Stopped: what the
        // records before it wrote (nothing played when empty).
        std::string writes;
        int stopsAt; // 0: played as written
        std::string message;
        std::function<void()> check; // what the program holds after the replay
    };
    const auto plays = [](std::string name, std::string text, std::string writes = "",
                          std::function<void()> check = nullptr) {
        return Row{std::move(name), std::move(text), std::move(writes), 0, "", std::move(check)};
    };
    const auto stops = [](std::string name, std::string text, int line, std::string message,
                          std::string writes = "") {
        return Row{std::move(name), std::move(text), std::move(writes), line, std::move(message), nullptr};
    };
    const std::string dataInputFirst = "the data input (\"EnterData\") must come first";
    std::vector<Row> rows = {
        plays("map limits one step apart", mapLimits("1.0000001", "1"), mapLimits("1.0000001", "1")),
        plays("mark before the stop mark of a fit", before("stopped_at_cycle 3", mark), "",
              [] { EXPECT_EQ(g.lclast, 3); }),
        plays("mark before a stop in the final evaluation",
              finalStop.substr(0, finalMark + 1) + mark + finalStop.substr(finalMark + 1), finalStop,
              [finalEvaluations] {
                  EXPECT_EQ(g.finalStopped, 1);
                  EXPECT_EQ(g.finalEvaluations, finalEvaluations);
              }),
        plays("mark before the line of a record", insertedAt(h.find("\r\n", recordAt("Filter")) + 2, mark)),
        plays("empty line before the data input", "\r\n" + h),
        plays("blank lines before the data input", "  \r\n\t\r\n" + h),
        plays("second mark then an empty line before the data input", mark + mark + "\r\n" + h),
        stops("comment before the data input", "# my treatment\r\n" + h, 1, dataInputFirst),
        stops("NUL line before the data input", std::string("\0\0\0\r\n", 5) + h, 1, dataInputFirst),
        stops("word after an empty line before the data input", "\r\nFiltre\r\n" + h, 2, dataInputFirst),
        stops("step before the data input", "Filter\r\n" + h, 1, dataInputFirst),
        // A UTF-8 history joined with a UTF-16 one: the replay reads plain text only.
        stops("UTF-16 history after it", h + utf16(h), lineCount(h) + 1, "UTF-16", h),
        // At a fresh start there are no data for the steps of a history without its data input.
        stops("steps without a data input", h.substr(recordAt("Filter")), 1,
              "no data input (\"EnterData\") and no data are loaded"),
        // Numbers the step would take into a wrong state stop at their line, naming their field: a range
        // that makes the weighted map infinite, resolutions beyond the single floats or no numbers, a forced
        // ratio of 0, an empty colour-scale limit.
        stops("model range 1e-45", h + "Model\r\n4 1e-45\r\n", lineCount(h) + 2,
              "the model-data range (field 2)", h),
        stops("model range not a number", h + "Model\r\n5 two\r\n", lineCount(h) + 2,
              "the model-data range (field 2)", h),
        stops("map kind 7", h + "Model\r\n7\r\n", lineCount(h) + 2, "the map kind (field 1)", h),
        plays("model range 2.5", h + "Model\r\n4 2.5\r\n", h + "Model\r\n4 2.5\r\n"),
        stops("k resolution beyond the singles", fitContext(8, "3.4028236e38"), argumentLineOf(fit),
              "k resolution (field 9)", h.substr(0, fit)),
        stops("k resolution nan", fitContext(8, "nan"), argumentLineOf(fit), "k resolution (field 9)",
              h.substr(0, fit)),
        stops("angular resolution not a number", fitContext(9, "abc"), argumentLineOf(fit),
              "angular resolution (field 10)", h.substr(0, fit)),
        // The graph of a one-dimensional model over a regrouped curve: this model is two-dimensional.
        stops("abscissa of a two-dimensional model", dimensionLine("dimension 2 Q"), argumentLineOf(fit) + 1,
              "abscissa of the model (field 3)", h.substr(0, fit)),
        stops("abscissa the graph does not offer", dimensionLine("dimension 2 sqrt(Q)"),
              argumentLineOf(fit) + 1, "abscissa of the model (field 3)", h.substr(0, fit)),
        // The model of a fit block runs in the dimension of its fit type: a "dimension" line of another
        // was played in the fit type's and recorded as such.
        stops("one-dimensional model over Q in a 2_dim._XY fit", dimensionLine("dimension 1 Q"),
              argumentLineOf(fit) + 1, "dimension of the model (field 2) \"1\"", h.substr(0, fit)),
        stops("one-dimensional model over ln(Q) in a 2_dim._XY fit", dimensionLine("dimension 1 ln(Q)"),
              argumentLineOf(fit) + 1, "dimension of the model (field 2) \"1\"", h.substr(0, fit)),
        stops("dimension 3", dimensionLine("dimension 3"), argumentLineOf(fit) + 1,
              "dimension of the model (field 2) \"3\"", h.substr(0, fit)),
        stops("forced ratio of 0", h + "Multiple_data_files\r\n5 0\r\n", lineCount(h) + 2,
              "the forced ratio of data file 1 (field 2)", h),
        // A several-files record plays a choice of the several-files window, and with forced ratios one
        // ratio for each data file loaded, each of which leaves the file intensities.
        plays("forced ratios of files not loaded", h + "Multiple_data_files\r\n5 2 0.5 0.25\r\n",
              h + "Multiple_data_files\r\n5 2 0.5 0.25\r\n", [] { EXPECT_EQ(g.angsolr(3), 0.25f); }),
        stops("forced ratio missing", h + "Multiple_data_files\r\n5\r\n", lineCount(h) + 2,
              "the forced ratio of data file 1 (field 2) is missing", h),
        stops("forced ratio for no data file", h + "Multiple_data_files\r\n5 2 1 1 0.5\r\n", lineCount(h) + 2,
              "field 5 \"0.5\" is a forced ratio for data file 4, and 1 data file is loaded", h),
        stops("forced ratio that overflows every intensity", h + "Multiple_data_files\r\n5 3.4028235E+38\r\n",
              lineCount(h) + 2, "the forced ratio of data file 1 (field 2) \"3.4028235E+38\" leaves", h),
        // A serial run's row is one of the three kinds the run writes.
        stops("serial-run row of no kind", h + "EndSeq\r\nrows\r\n", lineCount(h) + 2,
              "in \"EndSeq\", the row is none of \"table\", \"row\" and \"read_error\"", h),
        stops("empty map maximum", mapLimits("", "1"), argumentLineOf(map),
              "the colour scale's maximum is empty", h.substr(0, map)),
        stops("empty map minimum", mapLimits("3000", ""), argumentLineOf(map),
              "the colour scale's minimum is empty", h.substr(0, map)),
        // The largest single, in the digits that give it back, is a limit of either record.
        plays("map maximum of the largest single", mapLimits("3.4028235E+38", "1"),
              mapLimits("3.4028235E+38", "1")),
        plays("graph maximum of the largest single", graphLimit(3, "3.4028235E+38"),
              graphLimit(3, "3.4028235E+38")),
        stops("graph record of 18 fields", graphFields(18), argumentLineOf(graph),
              "has switches that do not read", h.substr(0, graph)),
        stops("graph record of 200 fields", graphFields(200), argumentLineOf(graph),
              "has more fields than its layout and a font name hold", h.substr(0, graph)),
    };
    for (const char* mode : {"6", "-1", "5.5", "x"})
        rows.push_back(stops(std::string("several-files mode ") + mode,
                             h + "Multiple_data_files\r\n" + mode + " 1 1 1\r\n", lineCount(h) + 2,
                             std::string("the mode (field 1) \"") + mode + "\" is not", h));
    for (const char* ratio : {"junk", "nan", "inf", "0.5junk"})
        rows.push_back(
            stops(std::string("forced ratio ") + ratio, h + "Multiple_data_files\r\n5 " + ratio + "\r\n",
                  lineCount(h) + 2,
                  std::string("the forced ratio of data file 1 (field 2) \"") + ratio + "\" is not", h));
    // Graph limits the settings window refuses stop the replay at their line, with the window's reason.
    const std::vector<std::pair<std::string, std::string>> graphLimits = {
        {graphLimit(1, ""), "Xmax=: this is not a number"},
        {graphLimit(2, "-inf"), "Ymin=-inf: this is not a number"},
        {graphLimit(3, "nan"), "Ymax=nan: this is not a number"},
        {graphLimit(3, "3.4028236E+38"), "Ymax=3.4028236E+38: this is not a number"},
        {graphLimit(2, "2"), "Error in limits: start > end"},
    };
    for (const auto& [text, message] : graphLimits)
        rows.push_back(
            stops("graph limits: " + message, text, argumentLineOf(graph), message, h.substr(0, graph)));
    for (const char* keyword :
         {"Filter", "Hole", "MAPparameters", "GRAPHparameters", "Store QOLMIR", "FIT", "FitTest", "FitOK"})
        rows.push_back(plays(std::string("mark before ") + keyword, before(keyword, mark)));
    for (const char* bad : {"nan", "abc", "5x", "1,5", "inf", "-inf", "1e400"}) {
        rows.push_back(stops(std::string("map maximum ") + bad, mapLimits(bad, "0"), argumentLineOf(map),
                             std::string("the colour scale's maximum ") + bad + " is not a number",
                             h.substr(0, map)));
        rows.push_back(stops(std::string("map minimum ") + bad, mapLimits("3000", bad), argumentLineOf(map),
                             std::string("the colour scale's minimum ") + bad + " is not a number",
                             h.substr(0, map)));
    }

    // Every record reads exactly its fields, with their kinds: a keyword where a value is due, a line of more
    // or fewer fields, a value of another kind stops the replay at its line, naming the field. A keyword
    // that is misspelt stays a line of no keyword.
    const size_t filterAt = recordAt("Filter"), storeAt = recordAt("Store QOLMIR");
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = h;
        t.replace(t.find(from, fit), from.size(), to);
        return t;
    };
    const std::string lastParameter = "5 3 1.00 9.00 fitted 1 3\r\n";
    const std::string filterLine = h.substr(filterAt + 8, h.find("\r\n", filterAt + 8) - filterAt - 8);
    for (Row row : {
             stops("\"Store QOLMIR\" without its suffix", std::string(h).erase(storeAt + 14, 6),
                   argumentLineOf(storeAt), "the keyword \"FIT\" stands where the line of \"Store QOLMIR\"",
                   h.substr(0, storeAt)),
             stops("a suffix with a blank",
                   withLine(storeAt,
                            [](auto& f) {
                                f = {"run", "1"};
                            }),
                   argumentLineOf(storeAt), "The suffix \"run 1\" cannot be used", h.substr(0, storeAt)),
             stops("\"Q_extension\" followed by a keyword", h + "Q_extension\r\nMultiple_data_files\r\n1\r\n",
                   lineCount(h) + 2, "the keyword \"Multiple_data_files\" stands where the line of", h),
             stops("\"Q_extension\" of another word", h + "Q_extension\r\non OFF 0 0 \r\n", lineCount(h) + 2,
                   "the Q extension (field 1) \"on\" is not ON or OFF", h),
             stops("\"FitContext\" followed by a keyword", h + "FitContext\r\nFitOK\r\n", lineCount(h) + 2,
                   "the keyword \"FitOK\" stands where the line of \"FitContext\"", h),
             stops("a layer that is no number", h + "FitContext\r\nx\r\n", lineCount(h) + 2,
                   "the layer (field 1) \"x\" is not a whole number", h),
             stops("a filter line of 26 fields",
                   withLine(filterAt, [](std::vector<std::string>& f) { f.erase(f.begin() + 4); }),
                   argumentLineOf(filterAt), "the filter line holds 26 fields of the 27"),
             stops("a filter line of 28 fields",
                   withLine(filterAt, [](std::vector<std::string>& f) { f.insert(f.begin() + 4, "5"); }),
                   argumentLineOf(filterAt), "the filter line holds 28 fields of the 27"),
             plays("a misspelt keyword", h + "Filtre\r\n" + filterLine + "\r\n", h),
             stops("a parameter line once more", replaced(lastParameter, lastParameter + lastParameter),
                   argumentLineOf(fit) + 8, "\"FitTest\"", h.substr(0, fit)),
             stops("\"functions 0\" before a function", replaced("functions 1", "functions 0"),
                   argumentLineOf(fit) + 5, "\"FitTest\"", h.substr(0, fit)),
             stops("precision x", fitContext(6, "x"), argumentLineOf(fit), "precision (field 7)",
                   h.substr(0, fit)),
             stops("tilt NaN", fitContext(13, "NaN"), argumentLineOf(fit), "tilt (field 14)",
                   h.substr(0, fit)),
             stops("multiple files 1.5", fitContext(14, "1.5"), argumentLineOf(fit),
                   "multiple files (field 15)", h.substr(0, fit)),
             stops("a map record of 9 fields", withLine(map, [](auto& f) { f.push_back("x"); }),
                   argumentLineOf(map), "holds 9 fields of the 8", h.substr(0, map)),
         })
        rows.push_back(std::move(row));

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> shown = replayFresh(row.text);
        const Treatment again = left();
        if (row.stopsAt == 0) {
            EXPECT_EQ(shown, std::vector<std::string>{});
            const std::string& writes = row.writes.empty() ? h : row.writes;
            EXPECT_TRUE(again.history == writes) << firstDifference(again.history, writes);
            if (row.writes.empty()) {
                for (const auto& [name, text] : user.files)
                    EXPECT_TRUE(again.files.count(name) && again.files.at(name) == text) << name;
            }
        } else {
            EXPECT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown[0] + "|" + shown.back());
            if (shown.size() != 1) continue;
            EXPECT_NE(shown[0].find(" stops at line " + std::to_string(row.stopsAt) + ":"), std::string::npos)
                << shown[0];
            EXPECT_NE(shown[0].find(row.message), std::string::npos) << shown[0];
            if (row.writes.empty())
                EXPECT_EQ(again.history.find("Filter"), std::string::npos) << again.history;
            else
                EXPECT_TRUE(again.history == row.writes) << firstDifference(again.history, row.writes);
        }
        if (row.check) row.check();
    }
}

// A curve read from a file (simple_1D) fitted in one dimension, its history replayed in a fresh program
// directory: the same fit, and the history of the replay is the user's, twice over. The replay recorded
// the cell size 1 where the user's history held the context's 5, and a second "GRAPHparameters" record.
TEST_F(ReplayRoundTrip, AOneDimensionalFileFitIsRecordedAsTheUsersWas) {
    const std::string folder = readSphereCurve();
    ASSERT_EQ(g.idimf, 1);
    ASSERT_TRUE(windowModel("1_dimension", "sphere", "0.15", "800", "0.023", "10"));
    forms::form<FFit>().FitOK_Click();
    ASSERT_GT(g.lclast, 0);
    const std::vector<double> fitted = parameters();
    const Treatment user = left();
    const auto graphRecords = [](const std::string& history) {
        size_t n = 0;
        for (size_t at = history.find("\nGRAPHparameters\r\n"); at != std::string::npos;
             at = history.find("\nGRAPHparameters\r\n", at + 1))
            ++n;
        return n;
    };
    expectReplayedTwice(user, [&] {
        EXPECT_EQ(parameters(), fitted);
        EXPECT_EQ(graphRecords(readTextFile(g.histoPath)), graphRecords(user.history));
        EXPECT_EQ(forms::form<FEnterData>().CData1[0].Text(), "1"); // the reader's cell size
    });
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Two histories of different data files joined in an editor: the second part reads its own data input
// and plays on those data, ending as that history alone ends (its stored curves and selected cells), and
// the replay records both parts again. The second data input was passed over, and the second part's
// steps ran on the first part's data. (The second part goes on from the display the first part left, as
// the same steps after a new data input in one run do: here the graph of a fresh start.)
TEST_F(ReplayRoundTrip, JoinedHistoriesPlayEachPartOnItsOwnData) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    storeGroup("first");
    const Treatment first = left();
    ASSERT_TRUE(first.files.count("tmp/KQsphere_first.txt"));

    SetUp();
    sample("sample/KQwater.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing({"0", "180", "8", "40"});
    storeGroup("second");
    const Treatment second = left();
    ASSERT_TRUE(second.files.count("tmp/KQwater_second.txt"));

    const std::string joined = first.history + second.history;
    const Treatment again = replayedInFreshDir(joined);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQwater.dat"));
    EXPECT_EQ(g.iOldProcess, 0);
    for (const Treatment* part : {&second, &first})
        for (const auto& [name, text] : part->files) {
            if (part == &first && name.find("_first") == std::string::npos) continue; // the second's now
            ASSERT_TRUE(again.files.count(name)) << name;
            EXPECT_TRUE(again.files.at(name) == text) << name << firstDifference(again.files.at(name), text);
        }
    EXPECT_TRUE(again.history == joined) << firstDifference(again.history, joined);
}

// A data input without reference, water or background, after one with them: its part plays as it does
// alone, with no correction file. Joined after a part that named the three, and replayed after the user
// treated the sample with them, the block's "Reference 0" and the lines after it left the three roles in
// force: their files were read again and corrected the sample (a map maximum of 14031 in place of 24309).
// The calibration of the part before is not named either: the results panel listed "cell by cell
// calibration" for the sample alone.
TEST_F(ReplayRoundTrip, ADataInputWithoutCorrectionFilesUsesNone) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    const std::string withRoles = left().history;

    // The sample alone: a ring and the README's fit.
    SetUp();
    g.iRefFile = g.iCalFile = g.iBckFile = 0;
    g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "5"));
    forms::form<FFit>().FitOK_Click();
    ASSERT_GT(g.lclast, 0);
    const std::string alone = left().history;
    ASSERT_NE(alone.find("\r\nReference 0\r\nCalibration 0\r\nBackground 0\r\n"), std::string::npos);
    const float imax = g.Imax;
    const std::vector<double> fitted = parameters();
    const double khi2 = g.khi2sum;
    const auto expectAlone = [&] {
        EXPECT_EQ(g.iRefFile + g.iCalFile + g.iBckFile, 0);
        EXPECT_EQ(g.nnormt, 0);
        const Form3& w = forms::form<Form3>();
        for (int i = w.LMasktype.LBound(); i <= w.LMasktype.UBound(); ++i) {
            if (w.LMasktype.exists(i) && w.LMasktype[i].Visible()) {
                EXPECT_EQ(w.LMasktype[i].Caption().find("calibration"), std::string::npos) << i;
            }
        }
        for (int slot = 1; slot <= 3; ++slot) {
            EXPECT_EQ(g.C_fn(slot), "") << slot;
            EXPECT_EQ(g.Trans(slot), 0.0f) << slot;
        }
        EXPECT_EQ(g.Imax, imax);
        EXPECT_EQ(parameters(), fitted);
        EXPECT_EQ(g.khi2sum, khi2);
    };
    {
        SCOPED_TRACE("replayed alone");
        EXPECT_EQ(replayFresh(alone), std::vector<std::string>{});
        expectAlone();
    }
    {
        SCOPED_TRACE("after a part with the three roles");
        EXPECT_EQ(replayFresh(withRoles + alone), std::vector<std::string>{});
        expectAlone();
    }
    {
        SCOPED_TRACE("after the user's treatment with the three roles");
        SetUp();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        ASSERT_NE(g.Trans(2), 0.0f);
        write("tmp/treatment.txt", alone);
        forms::clearMessages();
        forms::queueOpenFile({path("tmp/treatment.txt")});
        forms::form<Form1>().ExecOldProcess_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        expectAlone();
    }
}

// A fit recorded on a map without a filter record of its own, after a part on a curve: the filter in force
// is the curve's rectangle, which selects no cell of the map, and the replay stops at the fit's line
// saying so. It played the fit: "Intensity is negative for all pixels", then "End of start a file because
// a problem tool place in the fitting process", naming no line.
TEST_F(ReplayRoundTrip, AFitOnAMapAfterACurvePartStopsWhenTheFilterInForceSelectsNoCell) {
    const std::string folder = readSphereCurve();
    ASSERT_EQ(g.idimf, 1);
    const std::string curvePart = left().history;
    ASSERT_NE(curvePart.find("\nFilter\r\nrectangle_H "), std::string::npos) << curvePart;

    // The map part, fitted, its filter record taken out.
    SetUp();
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "3"));
    forms::form<FFit>().FitOK_Click();
    std::string mapPart = left().history;
    const size_t filter = mapPart.find("\nFilter\r\n") + 1;
    mapPart.erase(filter, mapPart.find("\r\n", mapPart.find("\r\n", filter) + 2) + 2 - filter);
    const std::string joined = curvePart + mapPart;
    const int fitLine =
        static_cast<int>(std::count(joined.begin(), joined.begin() + joined.find("\nFIT\r\n"), '\n')) + 2;

    const std::vector<std::string> shown = replayFresh(joined);
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown.front() + "|" + shown.back());
    EXPECT_NE(shown[0].find(" stops at line " + std::to_string(fitLine) + ":"), std::string::npos)
        << shown[0];
    EXPECT_NE(shown[0].find("selects no cell"), std::string::npos) << shown[0];
    EXPECT_EQ(readTextFile(g.histoPath).find("\nFIT"), std::string::npos);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The README's ring fitted with a one-dimensional sphere on the cell graph, then the Q graph shown and
// RUN FIT again: with "delete all" and a new sphere typed for the Q graph (a width in A-1) the new model runs
// over Q; without, the model fitted goes on over cells. The replay in a fresh program ends each as the user
// did: it took the new sphere's width as 0.0075 cells, the unit of the model deleted.
TEST_F(ReplayRoundTrip, AModelReplaysOverTheGraphItWasPutOn) {
    for (const bool deleteAll : {true, false}) {
        SCOPED_TRACE(deleteAll ? "a new model after delete all" : "the same model fitted again");
        ClassicSampleTest::SetUp();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "3", "20"));
        FFit& fit = forms::form<FFit>();
        fit.FitOK_Click();
        ASSERT_EQ(g.ifitstat, 2);
        graphScales("Q", "Intensity");
        if (deleteAll) {
            fit.ComboFitType.Text("delete all");
            fit.ComboFitType_Click();
            ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "0.0075", "20"));
        }
        forms::form<FFit>().FitOK_Click();
        ASSERT_EQ(g.ifitstat, 2);
        // The width in A-1, or in cells (2.544 cells, the same spheres of 150 A).
        ASSERT_NEAR(g.parr(3), deleteAll ? 0.00666 : 2.544, deleteAll ? 1e-4 : 0.01);
        const std::vector<double> fitted = parameters();
        const double khi2 = g.khi2sum;
        const Treatment user = left();
        expectReplayedTwice(user, [&] {
            EXPECT_EQ(parameters(), fitted);
            EXPECT_EQ(g.khi2sum, khi2);
        });
    }
}

// Two data files taken one after the other (a serial run prepared), added, or embedded with forced
// ratios: the choice, a filter and a stored group replay twice to the same files and the same steps.
TEST_F(ReplayRoundTrip, TheSeveralFilesChoiceIsRecordedAgain) {
    for (const int mode : {1, 3, 5}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        secondSample("sample/KQwater.dat");
        f->CReadFiles_Click();
        // The ratios as the workspace's ratio boxes take them: the record carries them.
        if (mode == 5) {
            g.angsolr(1) = 0.5f;
            g.angsolr(2) = 1.5f;
        }
        f->EnterDataOK_Click();
        forms::form<FMult>().CMult_Click(mode);
        applyRing();
        storeGroup("m" + std::to_string(mode));
        const Treatment user = left();
        ASSERT_NE(user.history.find("Multiple_data_files\r\n"), std::string::npos);
        ASSERT_TRUE(user.files.count("tmp/KQsphere_m" + std::to_string(mode) + ".txt"));
        expectReplayedTwice(user, [&] { EXPECT_EQ(g.imult, mode); });
    }
}

// Values typed over what the sample file gives (its header's monitor, its trailer's transmission and
// thickness) before OK, the ring and a stored group: the replay in a fresh program takes the values the
// user typed, not those the file gives again.
TEST_F(ReplayRoundTrip, ValuesTypedOverTheFilesReplayAsTyped) {
    f->CReadFiles_Click();
    ASSERT_EQ(f->Mdata1[0].Text(), "150000");
    ASSERT_EQ(f->TData1[0].Text(), "0.83");
    ASSERT_EQ(f->ThData1[0].Text(), "0.1");
    f->Mdata1[0].Text("100000");
    f->TData1[0].Text("0.8");
    f->ThData1[0].Text("0.2");
    f->EnterDataOK_Click();
    const int s = g.Nbc + 1;
    ASSERT_EQ(g.Monit(s), 100000);
    applyRing();
    storeGroup("typed");
    const Treatment user = left();
    ASSERT_TRUE(user.files.count("tmp/KQsphere_typed.txt"));
    expectReplayedTwice(user, [s] {
        EXPECT_EQ(g.Monit(s), 100000);
        EXPECT_EQ(g.Trans(s), 0.8f);
        EXPECT_EQ(g.Thick(s), 0.2f);
    });
}

// Two data files embedded with forced ratios, a sphere set up on their ring, then the ratio of the second
// file typed in the workspace's ratio box, a stored group and the fit: the replay in a fresh program
// gives the stored curves of that ratio and the same fit.
TEST_F(ReplayRoundTrip, ARatioTypedInTheWorkspaceReplays) {
    g.LCCalMeth = "cell_by_cell";
    secondSample("sample/KQwater.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(5);
    applyRing();
    ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "2"));
    Form3& w = forms::form<Form3>();
    ASSERT_TRUE(w.TWC1_14[1].Visible());
    enter(w.TWC1_14[1], "0.5", [&](int& k) { w.TWC1_14_KeyPress(1, k); });
    ASSERT_EQ(g.angsolr(2), 0.5f);
    ASSERT_EQ(g.imult, 5);
    storeGroup("ratio");
    forms::form<FFit>().FitOK_Click();
    const std::vector<double> fitted = parameters();
    const double khi2 = g.khi2sum;
    const Treatment user = left();
    ASSERT_TRUE(user.files.count("tmp/KQwater_ratio.txt"));
    expectReplayedTwice(user, [&] {
        EXPECT_EQ(g.imult, 5);
        EXPECT_EQ(g.angsolr(2), 0.5f);
        EXPECT_EQ(parameters(), fitted);
        EXPECT_EQ(g.khi2sum, khi2);
    });
}

} // namespace

namespace {
// A beam centre typed in the workspace's file table, then a stored group (and the fit set up before it): the
// replay gives the curves of that centre. The centre boxes of the one data file, between holes (the new
// centre takes back the two made before, a third follows); those of the second file of two, embedded with
// forced ratios or treated together; and those of the first file of two added into one, or of a serial run
// (a group stored before), which the input records with the other file.
TEST_F(ReplayRoundTrip, ACentreTypedInTheWorkspaceReplays) {
    struct Case {
        const char* name;
        int16_t mode; // 0 one data file, else the several-files choice over two
        int file;     // the file whose box takes the centre
        bool y;       // its Y box, else its X box
        bool holes, storedBefore, fit;
    };
    const Case cases[] = {
        {"X of the one file, between holes", 0, 1, false, true, false, false},
        {"Y of the one file", 0, 1, true, false, false, false},
        {"X of the second file, embedded with forced ratios, fitted", 5, 2, false, false, false, true},
        {"Y of the second file, treated together", 2, 2, true, false, false, false},
        {"X of two files added into one", 3, 1, false, false, false, false},
        {"Y of the first file of a serial run", 1, 1, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp();
        if (c.mode > 0) {
            g.LCCalMeth = "cell_by_cell";
            secondSample("sample/KQwater.dat");
        }
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        if (c.mode > 0) forms::form<FMult>().CMult_Click(c.mode);
        applyRing();
        if (c.holes) {
            typedHole({{"70", "60"}, {"80", "70"}});
            typedHole({{"30", "30"}, {"50", "50"}});
        }
        if (c.storedBefore) storeGroup("before");
        if (c.fit) {
            ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "2"));
        }
        Form3& w = forms::form<Form3>();
        const int k = c.file - 1;
        const int e = g.Nbc + c.file + (c.y ? 20 : 0);
        forms::TextBox& box = c.y ? w.TWC1_13[k] : w.TWC1_12[k];
        ASSERT_TRUE(box.Visible());
        const float centre = g.Centre(e) + 3;
        enter(box, plainText(centre), [&](int& key) {
            if (c.y)
                w.TWC1_13_KeyPress(k, key);
            else
                w.TWC1_12_KeyPress(k, key);
        });
        ASSERT_EQ(g.Centre(e), centre);
        if (c.mode > 0) {
            ASSERT_EQ(g.imult, c.mode);
            ASSERT_FALSE(forms::form<FMult>().Visible()) << "the several-files question has its answer";
        }
        if (c.holes) typedHole({{"90", "90"}, {"100", "100"}});
        storeGroup("centre");
        if (c.fit) forms::form<FFit>().FitOK_Click();
        const std::vector<double> fitted = parameters();
        const Treatment user = left();
        ASSERT_TRUE(user.files.count("tmp/KQsphere_centre.txt"));
        expectReplayedTwice(user, [&] {
            EXPECT_EQ(g.Centre(e), centre);
            EXPECT_EQ(parameters(), fitted);
        });
    }
}
} // namespace

namespace {

// Files of the user's own folder outside the program directory: the history names them by their whole
// path, so that a replay in a fresh program directory finds them.
struct OwnFolder {
    OwnFolder() : path(ownTempFolder("vraq_own") + "/") {}
    ~OwnFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// The settings of the corrections replay with the data input, and a fresh program starts with others:
// a threshold typed over a water whose weak cells lie outside the beam catcher, the first monitor as
// divisor of two files side by side, and a binning of 2 give the user's maps and stored curves again.
TEST_F(ReplayRoundTrip, TheSettingsOfTheCorrectionsReplay) {
    OwnFolder own;
    weak_water::writeWater(own.path + "KQweakwater.dat");
    weak_water::writeSample(own.path + "KQflat1.dat", [](int, int) { return 200u; });
    weak_water::writeSample(
        own.path + "KQflat2.dat", [](int x, int) { return 100u + x; }, "  300000");
    g.iRefFile = g.iBckFile = 0;
    g.C_fn(1) = g.C_fn(3) = "";
    g.C_fn(2) = own.path + "KQweakwater.dat";
    g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = own.path + "KQflat1.dat";
    g.C_fn(g.Nbc + 2) = g.nc(g.Nbc + 2) = own.path + "KQflat2.dat";
    g.ndlu = 2;
    g.NbSamples = 1;
    f->TCalThresh.Text("0.08");
    f->CnormMonit_Click(); // off
    f->CnormMonit_Click(); // divide by monit
    f->Cbinning_Click();   // 2 x 2
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(2);
    applyRing();
    storeGroup("weak");
    const float sum = g.SumInt;
    // The weak tube is in, divided by the first monitor with the rest.
    ASSERT_FLOAT_EQ(g.SampleInt((weak_water::kWeakColumn - 1) * 128 + 10), 2000.0f / 150000);
    const Treatment user = left();
    ASSERT_TRUE(user.files.count("tmp/KQflat1_weak.txt"));
    expectReplayedTwice(user, [&] {
        EXPECT_EQ(g.calThresh, 0.08f);
        EXPECT_EQ(g.inormMonit, 2);
        EXPECT_EQ(g.binning, 2.0f);
        EXPECT_EQ(g.SumInt, sum);
        FEnterData& input = forms::form<FEnterData>();
        EXPECT_EQ(input.TCalThresh.Text(), "0.08");
        EXPECT_EQ(input.CnormMonit.Caption(), "divide by monit");
        EXPECT_EQ(input.Cbinning.Caption(), "2 x 2 binning");
        // A calibration file is in use: the form shows its method list, with the method in force.
        EXPECT_TRUE(input.CCalMethod.Visible());
        EXPECT_EQ(input.CCalMethod.Text(), "cell_by_cell");
    });
}

// A history of older programs (14 items in its configuration line) replays as it ran: threshold 0, shown
// as 0, over a fresh program's 0.2; every cell with water counts is corrected.
TEST_F(ReplayRoundTrip, AnOlderHistoryReplaysWithTheThresholdItRanWith) {
    OwnFolder own;
    weak_water::writeWater(own.path + "KQweakwater.dat");
    weak_water::writeSample(own.path + "KQflat.dat", [](int, int) { return 200u; });
    g.iRefFile = g.iBckFile = 0;
    g.C_fn(1) = g.C_fn(3) = "";
    g.C_fn(2) = own.path + "KQweakwater.dat";
    g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = own.path + "KQflat.dat";
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    std::string history = readTextFile(g.histoPath);
    const std::string settings = " 0.1 1 1\r\nReference 0";
    ASSERT_NE(history.find(settings), std::string::npos) << history;
    history.replace(history.find(settings), settings.size(), "\r\nReference 0");

    EXPECT_EQ(replayFresh(history), std::vector<std::string>{});
    EXPECT_EQ(g.calThresh, 0.0f);
    EXPECT_EQ(forms::form<FEnterData>().TCalThresh.Text(), "0");
    EXPECT_EQ(g.inormMonit, 1);
    EXPECT_EQ(g.binning, 1.0f);
    // The shadow just outside the catcher, at 5 % of the water: twenty times the flat cells.
    EXPECT_FLOAT_EQ(g.SampleInt((64 - 1) * 128 + 70), 4000.0f);
    EXPECT_FLOAT_EQ(g.SampleInt((weak_water::kWeakColumn - 1) * 128 + 10), 2000.0f);
    EXPECT_FLOAT_EQ(g.SampleInt((20 - 1) * 128 + 20), 200.0f);
    // Recorded again with the settings it ran with.
    EXPECT_NE(readTextFile(g.histoPath).find(" 0 1 0 0 0 1 1\r\nReference 0"), std::string::npos);
}

} // namespace

namespace {

// Ordinates whose automatic limits lie below 0: the logarithm of intensities calibrated below 1 (a water
// factor of 1e-5), and 1/I once a fit is set up, whose background lies beyond the curve's 1/I. The graph
// records the limits it drew, in order, and the history replays to the same graph and files, as does the
// history of its replay.
TEST_F(ReplayRoundTrip, AutomaticLimitsBelowZeroReplay) {
    const struct {
        const char* name;
        const char* waterFactor; // empty: the form's
        const char* ordinate;
        bool fit;
    } cases[] = {
        {"ln(I) of intensities below 1", "0.00001", "ln(I)", false},
        {"1/I beyond the background", "", "1/I", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (*c.waterFactor != 0) enter(f->FW, c.waterFactor, [&](int& k) { f->FW_KeyPress(k); });
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        if (c.fit) {
            ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "3"));
            forms::form<FFit>().FitOK_Click();
        }
        // The graph settings opened by a click on the ordinate, the ordinate chosen, OK.
        openGraphSettings("ordinate");
        graphScales("Q", c.ordinate);
        // The automatic end lies below 0. Every logarithm of the intensities lies below its end, the upper
        // limit, with the span a positive end gets below it; 1/I takes its end as the lower limit, a tenth
        // of it above 0 as the upper.
        const double ymin = g.ymin, ymax = g.ymax;
        EXPECT_LT(ymin, 0);
        if (c.fit) {
            EXPECT_DOUBLE_EQ(ymax, -0.1 * ymin);
        } else {
            EXPECT_LT(ymax, 0);
            EXPECT_NEAR(ymin, 2.1 * ymax, 1e-9 * std::abs(ymax));
            // The curve shows: its points are drawn between the limits.
            EXPECT_GT(g.ptCount, 0);
        }
        storeGroup("auto");
        const Treatment user = left();
        ASSERT_TRUE(user.files.count("tmp/KQsphere_auto.txt"));
        expectReplayedTwice(user, [&] {
            EXPECT_EQ(g.ymin, static_cast<double>(static_cast<float>(ymin)));
            EXPECT_EQ(g.ymax, static_cast<double>(static_cast<float>(ymax)));
        });
    }
}

} // namespace

// A part on data of another source than the part before, as two histories joined in an editor hold it,
// ends as it ends alone: a curve (simple_1D) fitted with a one-dimensional sphere after a map fitted in two
// dimensions, and a ring on a map stored without a fit after a fitted curve. After the fitted map the
// curve's fit ran on 0 points ("The number of data points is too small", then "End of start a file because
// a problem tool place in the fitting process"): the map's model was still set up over the curve, and the
// curve's limits were taken with the map's wavelength. The map part stored the curve's model in its group
// and rewrote final_matrix.txt with the curve's fit.
TEST_F(ReplayRoundTrip, APartOnDataOfAnotherSourcePlaysAsItDoesAlone) {
    std::string folder;
    const auto fittedMap = [&] { fitTheMapInTwoDimensions(); };
    const auto fittedCurve = [&] {
        folder = readSphereCurve();
        ASSERT_EQ(g.idimf, 1);
        ASSERT_TRUE(windowModel("1_dimension", "sphere", "0.15", "800", "0.023", "10"));
        forms::form<FFit>().FitOK_Click();
        ASSERT_GT(g.lclast, 0);
    };
    const auto storedRing = [&] {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing({"0", "180", "8", "40"});
        storeGroup("second");
    };
    struct Case {
        const char* name;
        std::function<void()> before, part;
    };
    const Case cases[] = {{"a fitted curve after a fitted map", fittedMap, fittedCurve},
                          {"a ring stored after a fitted curve", fittedCurve, storedRing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.before();
        const std::string before = left().history;
        SetUp();
        c.part();
        const std::string part = left().history;
        ASSERT_EQ(replayFresh(part), std::vector<std::string>{});
        const std::vector<double> fitted = parameters();
        const double khi2 = g.khi2sum, xmin = g.xmin, xmax = g.xmax;
        const std::string report = read("final_matrix.txt");
        const std::map<std::string, std::string> files = written();

        EXPECT_EQ(replayFresh(before + part), std::vector<std::string>{});
        EXPECT_EQ(parameters(), fitted);
        EXPECT_EQ(g.khi2sum, khi2);
        EXPECT_EQ(g.xmin, xmin);
        EXPECT_EQ(g.xmax, xmax);
        EXPECT_TRUE(read("final_matrix.txt") == report) << firstDifference(read("final_matrix.txt"), report);
        const std::map<std::string, std::string> again = written();
        for (const auto& [name, text] : files) {
            ASSERT_TRUE(again.count(name)) << name;
            EXPECT_TRUE(again.at(name) == text) << name << firstDifference(again.at(name), text);
        }
        EXPECT_TRUE(readTextFile(g.histoPath) == before + part)
            << firstDifference(readTextFile(g.histoPath), before + part);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}

// The next data file taken in the workspace after a fit: the input it records names another file of the same
// source, and the treatment goes on from the fit in force, in the replay too. The group stored after it
// holds the model of that fit.
TEST_F(ReplayRoundTrip, TheNextFileGoesOnFromTheFitInForce) {
    treat();
    forms::form<Form3>().Cnext_Click();
    storeGroup("run2");
    const Treatment user = left();
    ASSERT_TRUE(user.files.count("tmp/KQwater_run2F.txt"));
    expectReplayedTwice(user, [] {});
}

// Parts on data of two sources in one run of the program, as the user gives them: the classic input opened
// again after a map fitted in two dimensions, the source simple_1D chosen, a curve read and confirmed (OK
// after "Read the files", "Read files + OK" or "Read files OK draw"), the graph settings applied and a 1-D
// sphere fitted (the fit type the fit window shows taken, the sphere chosen in its catalogue); and a ring
// stored on the sample map read and confirmed after a fitted curve. Each part ends as in a fresh program
// whose filter and fit windows open on what the part before left, and the run's history replays to the same
// end; in a fresh program directory without those files the part fits and draws the same. The curve's fit ran
// on 0 points (the map's model stayed set up over the curve, the curve's limits took the map's wavelength,
// the results panel went on showing the map's fit, the catalogue still listed the map's models), and the
// map's group was stored with the curve's model.
TEST_F(ReplayRoundTrip, APartOnDataOfAnotherSourceInOneRunEndsAsItDoesAlone) {
    // The graph limits right after the part's input, which the graph settings show.
    std::vector<double> inputLimits;
    const auto inputTaken = [&] { inputLimits = {g.xmin, g.xmax, g.ymin, g.ymax}; };
    // What the part shows and records: the results panel (the context list, the khi2 block, the parameter
    // table and the file table with the data file's header), the input form's file rows, and the part's
    // records in the history, from its data input on.
    std::string partStart;
    const auto partTaken = [&] { partStart = readTextFile(g.histoPath); };
    struct Ends {
        std::vector<double> inputLimits, parameters;
        double khi2, xmin, xmax, ymin, ymax;
        int16_t imult, nseqrank;
        std::string palette, report;
        std::map<std::string, std::string> files;
        std::vector<std::string> panel, rows;
        std::string records;
    };
    const auto panel = [] {
        std::vector<std::string> texts;
        Form3& w = forms::form<Form3>();
        const auto shown = [&](const char* name, auto& labels) {
            for (auto& [i, label] : labels)
                if (label->Visible()) texts.push_back(std::string(name) + " " + label->Caption());
        };
        shown("context", w.LMasktype);
        shown("khi2", w.Lkhi2);
        shown("parameter", w.LRpar);
        shown("end value", w.LRvaluef);
        shown("error", w.LRvaluer);
        shown("file table", w.Lwc1);
        return texts;
    };
    const auto rows = [&] {
        std::vector<std::string> texts;
        for (const forms::TextBox* box : fileRowBoxes(forms::form<FEnterData>()))
            if (box->Visible()) texts.push_back(box->Text());
        return texts;
    };
    std::string folder;
    // The part's records, with the program directory and the user's folder of curves taken out.
    const auto records = [&] {
        std::string history = readTextFile(g.histoPath);
        if (history.starts_with(partStart)) history.erase(0, partStart.size());
        if (!folder.empty())
            for (size_t at = history.find(folder); at != std::string::npos; at = history.find(folder, at))
                history.replace(at, folder.size(), "<curves>/");
        return withoutDir(history);
    };
    const auto ends = [&] {
        return Ends{inputLimits,
                    parameters(),
                    g.khi2sum,
                    g.xmin,
                    g.xmax,
                    g.ymin,
                    g.ymax,
                    g.imult,
                    g.nseqrank,
                    g.PalNameshort,
                    read("final_matrix.txt"),
                    written(),
                    panel(),
                    rows(),
                    records()};
    };
    const auto expectEnds = [](const Ends& now, const Ends& alone) {
        EXPECT_EQ(now.panel, alone.panel);
        EXPECT_EQ(now.rows, alone.rows);
        EXPECT_TRUE(now.records == alone.records) << firstDifference(now.records, alone.records);
        EXPECT_EQ(now.inputLimits, alone.inputLimits);
        EXPECT_EQ(now.parameters, alone.parameters);
        EXPECT_EQ(now.khi2, alone.khi2);
        EXPECT_EQ(now.xmin, alone.xmin);
        EXPECT_EQ(now.xmax, alone.xmax);
        EXPECT_EQ(now.ymin, alone.ymin);
        EXPECT_EQ(now.ymax, alone.ymax);
        EXPECT_EQ(now.imult, alone.imult);
        EXPECT_EQ(now.nseqrank, alone.nseqrank);
        EXPECT_EQ(now.palette, alone.palette);
        // A part without a fit of its own leaves the report of the fit before it.
        if (!alone.report.empty()) {
            EXPECT_TRUE(now.report == alone.report) << firstDifference(now.report, alone.report);
        }
        for (const auto& [name, text] : alone.files) {
            if (!name.starts_with("tmp/")) continue; // the context files keep what the part before left
            ASSERT_TRUE(now.files.count(name)) << name;
            EXPECT_TRUE(now.files.at(name) == text) << name << firstDifference(now.files.at(name), text);
        }
    };
    // In a program whose filter and fit windows open on their defaults, the part's fit, graph and report are
    // the same: the filter applied last and the fit context saved last change only the filter lines of the
    // panel (the context list) and the records, not a number.
    const auto expectSameFitAndGraph = [](const Ends& now, const Ends& fresh) {
        const auto withoutContextList = [](std::vector<std::string> texts) {
            std::erase_if(texts, [](const std::string& t) { return t.starts_with("context "); });
            return texts;
        };
        EXPECT_EQ(withoutContextList(now.panel), withoutContextList(fresh.panel));
        EXPECT_EQ(now.rows, fresh.rows);
        EXPECT_EQ(now.inputLimits, fresh.inputLimits);
        EXPECT_EQ(now.parameters, fresh.parameters);
        EXPECT_EQ(now.khi2, fresh.khi2);
        EXPECT_EQ(now.xmin, fresh.xmin);
        EXPECT_EQ(now.xmax, fresh.xmax);
        EXPECT_EQ(now.ymin, fresh.ymin);
        EXPECT_EQ(now.ymax, fresh.ymax);
        if (!fresh.report.empty()) {
            EXPECT_TRUE(now.report == fresh.report) << firstDifference(now.report, fresh.report);
        }
    };
    const auto fittedMap = [&] { fitTheMapInTwoDimensions(); };
    const auto fittedCurve = [&](Confirm confirm) {
        forms::form<Form1>().FullSoft0_Click(); // the classic input, opened again
        folder = readSphereCurve(confirm);
        inputTaken();
        openGraphSettings("abscissa");
        forms::form<FMenuScal>().CScalOK_Click();
        // The fit window opened over a curve shows the fit type 1_dimension: the user takes it as shown.
        forms::form<Form3>().Cfit_Click();
        FFit& fit = forms::form<FFit>();
        ASSERT_EQ(fit.ComboFitType.Text(), "1_dimension");
        fit.Cbackground_Click();
        typeValue(0, "0.15");
        ASSERT_TRUE(chooseFunction("sphere"));
        typeValue(1, "800");
        typeValue(2, "0.023");
        fit.ComboCyclesNb.Text("10");
        fit.ComboCyclesNb_Click();
        fit.FitOK_Click();
        ASSERT_GT(g.lclast, 0);
    };
    const auto storedRing = [&] {
        forms::form<Form1>().FullSoft0_Click();
        {
            const InputAsShown choice;
            f->Datatype.Text("MOKQ_MO20_(ORN)");
            f->Datatype_Click();
            g.iRefFile = g.iCalFile = g.iBckFile = 1;
            g.C_fn(1) = path("sample/KQempty_cell.dat");
            g.C_fn(2) = path("sample/KQwater.dat");
            g.C_fn(3) = path("sample/KQbackground.dat");
            sample("sample/KQsphere.dat");
        }
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        inputTaken();
        applyRing({"0", "180", "8", "40"});
        storeGroup("second");
    };
    // More than 16 curves chosen make a serial run of them, the first read and confirmed.
    const auto serialRunOfCurves = [&] {
        forms::form<Form1>().FullSoft0_Click();
        folder = readSphereCurve(Confirm::None);
        std::vector<std::string> curves;
        for (int k = 1; k <= 17; ++k) {
            curves.push_back(folder + "curve" + std::to_string(k) + ".txt");
            fs::copy_file(folder + "curve.txt", curves.back(), fs::copy_options::overwrite_existing);
        }
        writeSampleCount(0); // the data files chosen before left aside
        forms::queueOpenFile(curves);
        f->CInSample_Click();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        inputTaken();
        ASSERT_EQ(g.nseqrank, 1);
    };
    struct Case {
        const char* name;
        std::function<void()> before, part;
    };
    const Case cases[] = {
        {"more than 16 curves chosen", fittedMap, serialRunOfCurves},
        {"a curve confirmed with OK after Read the files", fittedMap,
         [&] { fittedCurve(Confirm::ReadThenOK); }},
        {"a curve confirmed with Read files + OK", fittedMap, [&] { fittedCurve(Confirm::ReadFilesOK); }},
        {"a curve confirmed with Read files OK draw", fittedMap,
         [&] { fittedCurve(Confirm::ReadFilesOKDraw); }},
        {"a curve after a map left in its difference view",
         [&] {
             fittedMap();
             forms::form<Form3>().CmodDat.Click();
             forms::form<FModelDat>().CDatamModel.Click();
             ASSERT_EQ(g.imodel, 3);
         },
         [&] { fittedCurve(Confirm::ReadThenOK); }},
        {"a ring stored after a fitted curve", [&] { fittedCurve(Confirm::ReadThenOK); }, storedRing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.before();
        // The filter and fit windows open on the filter applied last and the fit context saved last.
        const std::string filter = read("datv/VRQfilter.txt"), fitContext = read("datv/FitContext.txt"),
                          fitSetUp = read("datv/FITdat.txt");
        forms::clearMessages();
        partTaken();
        c.part();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        const Ends joined = ends();
        const std::string joinedFolder = folder;
        // A replay takes the graph limits as its record holds them, to a single float.
        EXPECT_EQ(replayFresh(readTextFile(g.histoPath)), std::vector<std::string>{});
        const Ends joinedReplayed = ends();

        // The part alone: a fresh program, whose filter and fit windows open on the same files.
        SetUp();
        write("datv/VRQfilter.txt", filter);
        write("datv/FitContext.txt", fitContext);
        write("datv/FITdat.txt", fitSetUp);
        partStart.clear();
        c.part();
        expectEnds(joined, ends());
        ASSERT_EQ(replayFresh(readTextFile(g.histoPath)), std::vector<std::string>{});
        expectEnds(joinedReplayed, ends());
        const std::string aloneFolder = folder;

        // The part in a fresh program directory, without the files the part before left.
        SetUp();
        partStart.clear();
        c.part();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        expectSameFitAndGraph(joined, ends());
        std::error_code ec;
        for (const std::string& f : {folder, aloneFolder, joinedFolder}) fs::remove_all(f, ec);
    }
}

// The input of the map in force confirmed again (its files read again, a centre typed) goes on from the
// filter and the fit set-up in force, not from the model fitted to the data before: the filter applied again,
// the group stored after it holds no model, in the replay too, and the next fit starts from the fitted
// values.
TEST_F(ReplayRoundTrip, TheInputOfTheSameSourceConfirmedAgainKeepsTheFitSetUpNotItsModel) {
    treat();
    storeGroup("fitted");
    ASSERT_TRUE(modelInReport(read("tmp/KQsphere_fittedF.txt")));
    const std::vector<double> fitted = parameters();
    const int16_t filter = g.imask;
    forms::form<Form1>().FullSoft0_Click();
    f->CReadFiles_Click();
    enter(f->CentrXData[0], "64.5", [&](int& k) { f->CentrXData_KeyPress(0, k); });
    f->EnterDataOK_Click();
    EXPECT_EQ(parameters(), fitted);
    EXPECT_EQ(g.imask, filter);
    forms::form<Form3>().Bfilter_Click();
    forms::form<FFilter>().FCOK.Click();
    storeGroup("again");
    const Treatment user = left();
    ASSERT_TRUE(user.files.count("tmp/KQsphere_againF.txt"));
    EXPECT_FALSE(modelInReport(user.files.at("tmp/KQsphere_againF.txt")));
    EXPECT_EQ(parameters(), fitted);
    expectReplayedTwice(user, [] { EXPECT_EQ(g.MP, 3); });
}

namespace {

// A fit step whose set-up the fit window refuses stops the replay at its line with the window's reason, as
// every refused record does; the history the replay wrote ends before that step and replays to the same.
// The step was passed over: after the several-files choice of a repeated function (written in by hand) a
// "FitTest" or "FitOK" of the one model, or a block holding a start value typed "8D3", played on, and the
// history of the replay lost the step (a "FitTest" missing ends the block's counts on the next record), and
// the steps after it played and were recorded. A "D" exponent is no number in any record: the block's line
// that holds it stops the replay, naming its field.
TEST_F(ReplayRoundTrip, AFitStepWhoseSetUpIsRefusedStopsTheReplayAtItsLine) {
    g.LCCalMeth = "cell_by_cell";
    secondSample("sample/KQwater.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(4);
    applyRing();
    ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "2"));
    forms::form<FFit>().CTestF_Click();
    const std::string h = left().history;
    ASSERT_TRUE(h.ends_with("FitTest\r\n")) << h;
    const auto lineCount = [](const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    const std::string repeated = h + "Multiple_data_files\r\n2 1 1 1\r\n";
    const size_t fit = h.find("\nFIT\r\n") + 1;
    std::string typed = h;
    typed.replace(typed.find(" 10000 ", fit), 7, " 8D3 ");
    const std::string setUpRefused = "the fit set-up is refused";
    const struct {
        const char* name;
        std::string text;
        int line;
        std::string refused, message, before;
    } cases[] = {
        {"FitTest", repeated + "FitTest\r\n", lineCount(repeated) + 1, setUpRefused,
         "In the 'Multiple_Files Box' choose", repeated},
        {"FitOK", repeated + "FitOK\r\n", lineCount(repeated) + 1, setUpRefused,
         "In the 'Multiple_Files Box' choose", repeated},
        {"a start value of the block", typed, lineCount(typed.substr(0, typed.find(" 8D3 "))) + 1,
         "the fit block does not read", "The value (field 2) \"8D3\" is not a number.", h.substr(0, fit)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the records before the step write; a store after it is not played.
        const std::string written = replayedInFreshDir(c.before).history;
        const std::vector<std::string> shown = replayFresh(c.text + "Store QOLMIR\r\nafter\r\n");
        EXPECT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown.front() + "|" + shown.back());
        if (shown.size() != 1) continue;
        EXPECT_NE(shown[0].find(" stops at line " + std::to_string(c.line) + ":"), std::string::npos)
            << shown[0];
        EXPECT_NE(shown[0].find(c.refused), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
        const std::string again = readTextFile(g.histoPath);
        EXPECT_TRUE(again == written) << firstDifference(again, written);
        // That history plays whole, and writes itself again.
        EXPECT_EQ(replayedInFreshDir(again).history, again);
    }
}

} // namespace

namespace {

// Stored groups under the suffixes the box takes ("000", one with a comma), replayed twice: the same files
// and the same history. The suffixes a replay cannot give back are refused in the box and leave nothing:
// "run 1" stored tmp/KQsphere_run 1*.txt and recorded "run_1", whose replay stored KQsphere_run_1*.txt,
// and "FIT" or "end" stored their files, then stopped the replay at their line.
TEST_F(ReplayRoundTrip, StoredGroupsReplayUnderTheirSuffixes) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    for (const char* suffix : {"000", "a,b", "run 1", "FIT", "end"}) {
        forms::clearMessages();
        storeGroup(suffix);
        const bool taken = forms::shownMessages().empty();
        EXPECT_EQ(taken, suffix == std::string("000") || suffix == std::string("a,b")) << suffix;
    }
    const Treatment user = left();
    ASSERT_TRUE(user.files.count("tmp/KQsphere_a,b.txt"));
    ASSERT_TRUE(user.files.count("tmp/KQsphere_000.txt"));
    expectReplayedTwice(user, [] {});
}

} // namespace
