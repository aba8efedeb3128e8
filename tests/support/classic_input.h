#pragma once
// The classic input form on a fresh program directory: the start panel loaded (the start-up ran), then
// the form, and no message recorded yet.

#include <array>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "graphics/fmenuscal.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

// While it lives, the program's input is the one the input form shows, files chosen there and not read yet
// included: what a choice holds can be looked at.
using InputAsShown = chosen_files::Edit;

class ClassicInputTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        openInput();
    }
    // The start panel loaded (the start-up ran), then the form, and no message recorded yet.
    void openInput() {
        forms::form<Form1>();
        f = &forms::form<FEnterData>();
        forms::clearMessages();
    }
    // The line of the workspace's file table that starts with `start`, "" when none shows.
    static std::string fileTableLine(const std::string& start) {
        Form3& w = forms::form<Form3>();
        for (int i = w.Lwc1.LBound(); i <= w.Lwc1.UBound(); ++i)
            if (w.Lwc1.exists(i) && w.Lwc1[i].Visible() && w.Lwc1[i].Caption().starts_with(start))
                return w.Lwc1[i].Caption();
        return "";
    }
    FEnterData* f = nullptr;
};

// The classic input with the sample set chosen as the README's walk-through chooses it: the empty cell,
// water and blocked beam as the roles, the spheres as the data file.
class ClassicSampleTest : public ClassicInputTest {
protected:
    void SetUp() override {
        ClassicInputTest::SetUp();
        chooseSampleSet();
    }
    void chooseSampleSet() {
        g.iOldProcess = 0;
        g.iDemo = 0;
        g.iHelpBeg = 0;
        g.LCWavDist = "stored_values";
        g.LComboSource = "MOKQ_MO20_(ORN)";
        g.idsource = 1;
        g.Fw = 1;
        g.calThresh = 0.1f;
        g.iRefFile = g.iCalFile = g.iBckFile = g.iDataFile = 1;
        g.C_fn(1) = path("sample/KQempty_cell.dat");
        g.C_fn(2) = path("sample/KQwater.dat");
        g.C_fn(3) = path("sample/KQbackground.dat");
        sample("sample/KQsphere.dat");
    }
    // The ring of radii 5 to 60 cells around the beam (or the sector of angles and radii given) chosen in
    // the filter window and applied.
    static void applyRing(const std::vector<std::string>& ring = {"0", "360", "5", "60"}) {
        applyFilter("sector_Radius", ring);
    }
    // A filter of `type` with the first boxes holding `boxes`, chosen in the filter window and applied.
    static void applyFilter(const std::string& type, const std::vector<std::string>& boxes) {
        FFilter& filter = forms::form<FFilter>();
        filter.CFilter.Text(type);
        filter.CFilter_Click();
        for (size_t i = 0; i < boxes.size(); ++i) filter.Tfilter[static_cast<int>(i)].Text(boxes[i]);
        filter.FCOK.Click();
    }
    // A rectangular hole typed in the hole window, its lower left then its upper right corner.
    static void typedHole(const std::pair<const char*, const char*> (&corners)[2]) {
        FHole& hole = forms::form<FHole>();
        hole.CRemPixC.Click();
        hole.ComboRemPix.Text("rectangle");
        hole.ComboRemPix.Click();
        for (int p = 0; p < 2; ++p) {
            hole.xBox(p + 1).Text(corners[p].first);
            hole.yBox(p + 1).Text(corners[p].second);
            hole.CRemPixOK.Click();
        }
    }
    // Whether the "Icalc" columns of the report of a stored group hold a model: not 0 at some point.
    static bool modelInReport(const std::string& report) {
        std::istringstream lines(report);
        int n = 0;
        for (std::string line; std::getline(lines, line); ++n) {
            if (n < 29) continue; // the header
            std::istringstream items(line);
            std::string item;
            for (int column = 1; items >> item; ++column)
                if ((column == 8 || column == 11) && item != "0.000") return true;
        }
        return false;
    }
    // The abscissa and ordinate scales chosen in the graph settings and applied.
    static void graphScales(const std::string& abscissa, const std::string& ordinate) {
        FMenuScal& scales = forms::form<FMenuScal>();
        scales.ComboScalAbs.Text(abscissa);
        scales.ComboScalAbs_Click();
        scales.ComboScalOrdi.Text(ordinate);
        scales.ComboScalOrdi_Click();
        scales.CScalOK_Click();
    }
    // ln(Q) against ln(I) chosen in the graph settings and applied.
    static void logLogGraph() { graphScales("ln(Q)", "ln(I)"); }
    // No data file chosen yet, as at a new start of the program.
    void withoutDataFiles() {
        g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = "";
        g.ndlu = 0;
        g.NbSamples = 0;
        g.iDataFile = 0;
        write("datv/NbSamples.txt", " 0 \r\n");
    }
    // "store group" in the workspace, the suffix typed in its box and Enter.
    static void storeGroup(const std::string& suffix) {
        Form3& w = forms::form<Form3>();
        w.Cxystorg_Click();
        w.TStorgSuffixa.Text(suffix);
        int enter = 13;
        w.TStorgSuffixa_KeyPress(enter);
    }
    // The one data file.
    void sample(const std::string& relative) {
        g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = path(relative);
        g.ndlu = 1;
        g.NbSamples = 0;
    }
    // KQsphere, KQwater and KQbackground added as data files in the form ("sample", the three in one dialog).
    void chooseThreeDataFiles() {
        forms::queueOpenFile(
            {path("sample/KQsphere.dat"), path("sample/KQwater.dat"), path("sample/KQbackground.dat")});
        f->CInSample_Click();
    }
    // The three added, read, confirmed, and "Serial run" answered to the several-files question.
    void chooseSerialRunOfThree() {
        chooseThreeDataFiles();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::form<FMult>().CMult_Click(1);
    }
    // KQsphere, then KQwater and KQbackground in turn, 17 files added as data files in the form, read and
    // confirmed: more than 16 data files, a serial run.
    void chooseSerialRunOfSeventeen() {
        std::vector<std::string> files{path("sample/KQsphere.dat")};
        for (int i = 0; i < 16; ++i)
            files.push_back(path(i % 2 == 0 ? "sample/KQwater.dat" : "sample/KQbackground.dat"));
        forms::queueOpenFile(files);
        f->CInSample_Click();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
    }
    // `files` curves of `points` rows as the data files of a simple_1D input without role files, written as
    // sample/curve1.txt, curve2.txt ...; `row`(file, point), both from 1, gives a row's Q, I and error.
    void curveDataFiles(int files, int points, const std::function<std::array<double, 3>(int, int)>& row) {
        for (int k = 1; k <= files; ++k) {
            std::string text;
            for (int i = 1; i <= points; ++i) {
                const std::array<double, 3> v = row(k, i);
                char line[100];
                std::snprintf(line, sizeof line, "%g %g %g\r\n", v[0], v[1], v[2]);
                text += line;
            }
            const std::string name = "sample/curve" + std::to_string(k) + ".txt";
            write(name, text);
            g.C_fn(g.Nbc + k) = g.nc(g.Nbc + k) = path(name);
        }
        f->Datatype.Text("simple_1D");
        f->Datatype_Click();
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
    }
    // A second data file after the first.
    void secondSample(const std::string& relative) {
        g.C_fn(g.Nbc + 2) = g.nc(g.Nbc + 2) = path(relative);
        g.ndlu = 2;
        g.NbSamples = 1;
    }
    // "Replay process" of `history` after a restart of the program in a fresh program directory (to which
    // `prepare` adds what the history reads besides the sample files); the messages it showed. The restart
    // ends the input form `f` pointed to: after the replay `f` is the input form the replay shows.
    std::vector<std::string> replayInFreshProgram(const std::string& history,
                                                  const std::function<void()>& prepare = {}) {
        WindowsTest::SetUp();
        f = nullptr;
        forms::form<Form1>();
        g.iHelpBeg = 0;
        if (prepare) prepare();
        write("tmp/treatment.txt", history);
        forms::clearMessages();
        forms::queueOpenFile({path("tmp/treatment.txt")});
        forms::form<Form1>().ExecOldProcess_Click();
        EXPECT_EQ(g.iOldProcess, 0);
        if (forms::isLoaded<FEnterData>()) f = &forms::form<FEnterData>();
        return forms::shownMessages();
    }
    // "serial run" in the workspace, the step timer ticking until the run is over; the results table, each
    // line cut at its blanks into its fields.
    std::vector<std::vector<std::string>> serialRunTable() const {
        Form3& w = forms::form<Form3>();
        w.Cseq_Click();
        for (int ticks = 0; w.TimerSeq.Enabled() && ticks < 200; ++ticks) w.TimerSeq_Timer();
        EXPECT_FALSE(w.TimerSeq.Enabled());
        std::istringstream table(read("tmp/" + g.seqResPath));
        std::vector<std::vector<std::string>> rows;
        for (std::string line; std::getline(table, line);) {
            std::istringstream in(line);
            rows.emplace_back();
            for (std::string field; in >> field;) rows.back().push_back(field);
        }
        return rows;
    }
};
