// A serial run over the four sample files as a user prepares it: the first file treated by hand (filter,
// fit, capture), then "serial run" and the step timer's ticks; the results table it writes.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/seq_steps.h"
#include "app/serial_run.h"
#include "fit_setup/fit_form.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fit_clicks.h"
#include "workspace/form3.h"

namespace {

void choose(forms::ComboBox& list, const std::string& text) {
    bool found = false;
    for (int i = 0; i < list.ListCount(); ++i) found = found || list.List(i) == text;
    if (!found) list.AddItem(text);
    list.Text(text);
}

// The fit form holding a flat background alone, fitted in `cycles` cycles; with `idle` a second row that
// belongs to no function, so that the fit's errors are unavailable.
void flatBackgroundFit(const std::string& cycles, bool idle = false) {
    FFit& f = forms::form<FFit>();
    choose(f.ComboFitType, "2_dim._XY");
    choose(f.ComboFitKernel, "ORN");
    choose(f.ComboRobustFit, "none");
    choose(f.ComboCentreFit, "no");
    choose(f.ComboSymmetry, "none");
    choose(f.ComboCyclesNb, cycles);
    choose(f.ComboPrecision, "0.01");
    f.TkResolution.Text("0.");
    f.TAresolution.Text("0.");
    f.CBckmk.Caption("keyboard");
    f.CCnotC.Caption("centered");
    f.TTilt.Text("0.");
    choose(f.CMultipleFiles, "single_function");
    g.npbck = 1;
    g.nfunc = g.nfuncx = 0;
    g.MP = idle ? 2 : 1;
    f.FitLoadFuncPar(0, static_cast<int16_t>(g.MP - 1));
    for (int r = 0; r < g.MP; ++r) {
        f.TParValue[r].Text("1");
        f.TParLL[r].Text("0.001");
        f.TParHL[r].Text("1000");
        for (const char* s : {"fitted", "fixed", "linked"}) choose(f.CParStatus[r], s);
        f.CParStatus[r].Text("fitted");
        f.CparstatusP[r].Caption(">0");
        f.LPar[r].Caption("par" + std::to_string(r + 1));
        g.ipospar(r + 1) = 1;
    }
}

// The columns of a results-table line: its texts between runs of blanks.
std::vector<std::string> columnsOf(const std::string& line) {
    std::vector<std::string> columns;
    size_t start = line.find_first_not_of(' ');
    while (start != std::string::npos) {
        const size_t end = line.find(' ', start);
        columns.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    return columns;
}

} // namespace

class SerialRunTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        write("datv/VRQfilter.txt", "rectangle_H none 0 10 100 60 70\r\n");
        g.ifonc = 210;
    }

    // The data list of the run: the first file, then `others`.
    void files(const std::vector<std::string>& others) {
        int k = 2;
        for (const std::string& o : others) g.nc(g.Nbc + k++) = o;
        g.NbSamples = static_cast<int16_t>(others.size());
    }

    // The first file treated by hand while the run is prepared: read and drawn (the several-files choice
    // records "DrawMap"), filter, fit, capture; then "serial run".
    // With `endFitWhen`, a fit of 100 cycles that the user ends ("end fit") once that holds.
    void prepareAndStart(bool idleRow = false, const std::function<bool()>& endFitWhen = nullptr) {
        g.nseqrank = 1;
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        storeSeqStep(std::string(seqstep::DrawMap));
        g.lastSeqStep = seqstep::DrawMap;
        forms::form<FFilter>().FCOK_Click();
        flatBackgroundFit(endFitWhen ? "100" : "1", idleRow);
        {
            std::optional<ClickWhen> endFit;
            if (endFitWhen) endFit.emplace(forms::form<Form3>().Cfit, endFitWhen);
            forms::form<FFit>().FitOK_Click();
            if (endFit) {
                ASSERT_TRUE(endFit->clicked());
            }
        }
        // The fit ran its cycles (the background moved from its start value).
        ASSERT_GE(g.lclast, 1);
        if (!idleRow) {
            ASSERT_NE(g.parr(1), 1.0);
        }
        if (idleRow) {
            // By hand, the user hears that the errors are unavailable.
            ASSERT_EQ(g.errorsUnavailable, 1);
            ASSERT_FALSE(forms::shownMessages().empty());
            EXPECT_EQ(forms::shownMessages().back().rfind("errors unavailable", 0), 0u);
            forms::clearMessages();
        }
        Form3& w = forms::form<Form3>();
        w.Bimage_Click();
        w.Cseq_Click();
    }

    // Ticks by hand until the run is over; the number of ticks.
    int playToTheEnd() {
        Form3& w = forms::form<Form3>();
        int ticks = 0;
        while (w.TimerSeq.Enabled() && ticks < 500) {
            w.TimerSeq_Timer();
            ++ticks;
        }
        return ticks;
    }

    std::vector<std::string> table() const { return crlfLines(read("tmp/" + g.seqResPath)); }
    // The run's history replayed in a fresh program writes the table the run wrote, under the same name (the
    // file captured last, and the time stamp of the fixed clock).
    void expectTheReplayWritesTheTable() {
        const std::string name = g.seqResPath;
        const std::string written = read("tmp/" + name);
        // The blocked beam corrected by itself is negative everywhere, which its map says.
        for (const std::string& m : replayInFreshProgram(readTextFile(g.histoPath)))
            EXPECT_EQ(m, "Intensity is negative for all pixels");
        EXPECT_EQ(g.seqResPath, name);
        EXPECT_EQ(read("tmp/" + name), written);
        EXPECT_EQ(forms::form<Form3>().Cseq.Caption(), "Serial run");
    }
    // Every row has one value under each title of the header.
    void expectColumnsLineUp() const {
        const std::vector<std::string> rows = table();
        ASSERT_FALSE(rows.empty());
        const size_t titles = columnsOf(rows[0]).size();
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(columnsOf(rows[i]).size(), titles) << rows[i];
    }
};

// Each file of the list gets its steps and one row; the last one ends the run.
TEST_F(SerialRunTest, OneRowPerFile) {
    files({path("sample/KQwater.dat"), path("sample/KQbackground.dat")});
    prepareAndStart();
    EXPECT_EQ(read("datv/store_seq.txt"), "DrawMap\r\nFilter\r\nFitOK\r\nCapture\r\nEndSeq\r\n");
    Form3& w = forms::form<Form3>();
    EXPECT_TRUE(w.TimerSeq.Enabled());
    EXPECT_EQ(w.Cseq.Caption(), "KQwater.dat");
    EXPECT_EQ(g.seqResPath.substr(0, 17), "Results_KQsphere_");

    EXPECT_EQ(playToTheEnd(), 2 * 5 * 4); // five steps of four ticks on each further file
    // The blocked beam corrected by itself is negative everywhere (the map says so), but its fit runs.
    for (const std::string& m : forms::shownMessages())
        EXPECT_EQ(m.find("sequence Timer stops"), std::string::npos);
    EXPECT_FALSE(w.TimerSeq.Enabled());
    EXPECT_EQ(w.Cseq.Caption(), "Serial run");
    const std::vector<std::string> rows = table();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].substr(0, 8), " File   ");
    const char* names[] = {"KQsphere ", "KQwater ", "KQbackground "};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i + 1].rfind(names[i], 0), 0u) << rows[i + 1];
    // Each file got its own sums and fit.
    EXPECT_NE(rows[2].substr(8), rows[3].substr(13));
    // The history replays to the same table, each file fitted again.
    expectTheReplayWritesTheTable();
    // The header had a title more than the rows had values.
    EXPECT_EQ(columnsOf(rows[0]), (std::vector<std::string>{"File", "Sum", "Sum/monit", "sumResMaskn", "Khi2",
                                                            "background", "fit_end"}));
    expectColumnsLineUp();
}

// The first file's fit ended by "end fit" during its cycle 1 is recorded as a stopped step: the fit of
// each further file ends at the same cycle, and the history says so of each.
TEST_F(SerialRunTest, AStoppedFitStopsAtTheSameCycleOnEachFile) {
    files({path("sample/KQwater.dat"), path("sample/KQbackground.dat")});
    prepareAndStart(false, [] { return g.lc >= 1; });
    EXPECT_EQ(read("datv/store_seq.txt"),
              "DrawMap\r\nFilter\r\nFitOK\r\nstopped_at_cycle 2\r\nCapture\r\nEndSeq\r\n");
    EXPECT_EQ(playToTheEnd(), 2 * 5 * 4); // the mark is played with its step
    EXPECT_EQ(table().size(), 4u);
    // The last file's fit: its cycle, then the line of the end command.
    EXPECT_EQ(g.lclast, 2);
    EXPECT_EQ(g.lc, 2);
    EXPECT_EQ(g.sStatCyc(2), "Fit ended because end command");
    const std::string history = readTextFile(g.histoPath);
    size_t stops = 0;
    for (size_t at = history.find("FitOK\r\nstopped_at_cycle 2\r\n"); at != std::string::npos;
         at = history.find("FitOK\r\nstopped_at_cycle 2\r\n", at + 1))
        ++stops;
    EXPECT_EQ(stops, 3u) << history;
}

// Ended by "end fit" during its final evaluation, the first file's fit is recorded as stopped there: the
// fit of each further file stops after as many of its final evaluation's khi2 evaluations.
TEST_F(SerialRunTest, AFitStoppedInItsFinalEvaluationStopsThereOnEachFile) {
    files({path("sample/KQwater.dat"), path("sample/KQbackground.dat")});
    prepareAndStart(false, [] { return g.finalEvaluations >= 1; });
    ASSERT_EQ(g.finalStopped, 1);
    const std::string stop =
        "FitOK\r\nstopped_in_final_evaluation " + std::to_string(g.finalEvaluations) + "\r\n";
    EXPECT_EQ(read("datv/store_seq.txt"), "DrawMap\r\nFilter\r\n" + stop + "Capture\r\nEndSeq\r\n");
    EXPECT_EQ(playToTheEnd(), 2 * 5 * 4);
    EXPECT_EQ(table().size(), 4u);
    EXPECT_EQ(g.finalStopped, 1); // the last file's fit
    EXPECT_EQ(g.ifitstat, 6);
    const std::string history = readTextFile(g.histoPath);
    size_t stops = 0;
    for (size_t at = history.find(stop); at != std::string::npos; at = history.find(stop, at + 1)) ++stops;
    EXPECT_EQ(stops, 3u) << history;
}

// The empty cell corrected by itself leaves no pixel to fit: the run stops there with its message and
// writes no row for it. "serial run" clicked again goes on with the next file, and the timer ticks.
TEST_F(SerialRunTest, FitFailureStopsTheRunAndALaterRunTicksAgain) {
    files({path("sample/KQwater.dat"), path("sample/KQempty_cell.dat"), path("sample/KQbackground.dat")});
    prepareAndStart();
    playToTheEnd();
    Form3& w = forms::form<Form3>();
    EXPECT_FALSE(w.TimerSeq.Enabled());
    ASSERT_FALSE(forms::shownMessages().empty());
    EXPECT_EQ(forms::shownMessages().back(),
              "The sequence Timer stops because a problem occurred in the fitting process");
    EXPECT_EQ(table().size(), 3u);
    EXPECT_EQ(g.nseqrank, 3);

    w.TimerSeq.Interval(0); // as a stop through the interval would leave it
    w.Cseq_Click();
    EXPECT_EQ(w.TimerSeq.Interval(), 200);
    EXPECT_TRUE(w.TimerSeq.Enabled());
    EXPECT_EQ(w.Cseq.Caption(), "KQbackground.dat");
    playToTheEnd();
    const std::vector<std::string> rows = table();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].rfind("KQbackground ", 0), 0u);
}

// A file of the list that cannot be read gets a marked row, and the run goes on with the next one.
TEST_F(SerialRunTest, UnreadableFileGetsItsMarkedRow) {
    files({path("sample/KQwater.dat"), path("sample/KQgone.dat"), path("sample/KQbackground.dat")});
    prepareAndStart();
    playToTheEnd();
    const std::vector<std::string> rows = table();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], "KQgone read error");
    EXPECT_EQ(rows[4].rfind("KQbackground ", 0), 0u);
    EXPECT_EQ(g.nseqrank, 5);
    // The replay writes the marked row where the run did.
    expectTheReplayWritesTheTable();
}

// A run over one file writes the header and its row and ends at once.
TEST_F(SerialRunTest, OneFileEndsAtOnce) {
    files({});
    g.nseqrank = 1;
    storeSeqStep(std::string(seqstep::Capture));
    Form3& w = forms::form<Form3>();
    w.Cseq.Caption("serial run");
    w.Cseq_Click();
    EXPECT_EQ(table().size(), 2u);
    EXPECT_FALSE(w.TimerSeq.Enabled());
    EXPECT_EQ(w.Cseq.Caption(), "");
    // No capture yet: no file name between "Results_" and the date, as the README says.
    EXPECT_EQ(g.seqResPath.substr(0, 9), "Results__");
    // Nothing fitted: no khi2 yet, and no background or function columns.
    expectColumnsLineUp();
}

// While the run plays, the fit's errors-unavailable message is held back (it would stop the run at each
// file until answered); the state still says so.
TEST_F(SerialRunTest, ErrorsUnavailableIsNotShownWhileTheRunPlays) {
    files({path("sample/KQwater.dat")});
    prepareAndStart(true);
    forms::clearMessages();
    g.errorsUnavailable = 0;
    playToTheEnd();
    EXPECT_EQ(g.errorsUnavailable, 1);
    for (const std::string& m : forms::shownMessages())
        EXPECT_EQ(m.find("errors unavailable"), std::string::npos);
    EXPECT_EQ(table().size(), 3u);
}

// The conversion to raw Berlin files, recorded under its own name, is played on each further file.
TEST_F(SerialRunTest, ConversionToBerlinPlaysOnEachFile) {
    files({path("sample/KQwater.dat")});
    g.nseqrank = 1;
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    for (std::string_view step : {seqstep::DrawMap, seqstep::StoreFileAsBer}) storeSeqStep(std::string(step));
    forms::form<Form3>().Cseq_Click();
    playToTheEnd();
    EXPECT_FALSE(read("data/D000water.txt").empty());
    EXPECT_EQ(table().size(), 3u);
}
