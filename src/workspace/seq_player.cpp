// The serial run's button and the step player of its timer.

#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "app/history.h"
#include "app/logs.h"
#include "app/seq_steps.h"
#include "app/serial_run.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "fit_setup/proposal.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "graphics/fmodeldat.h"
#include "graphics/map_renderer.h"
#include "input_classic/fenterdata.h"
#include "masking/curve_store.h"
#include "masking/ffilter.h"
#include "platform/forms/forms.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/display_chain.h"
#include "reduction/store_file.h"
#include "reduction/uncorrected_data.h"
#include "results/capture.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

void log(const std::string& text) {
    logLine(text);
}

// The outcome of a played step.
enum class Played { Done, FileUnreadable, RunStops };

// The map settings recorded in datv/MAPparameters.txt (keyword line, settings line), played as a replay
// plays their record: the map is drawn with them and the history records them, so that the run's history
// replays to the map the run shows (the file's own limits had been drawn, and the replay kept them).
void mapParametersStep() {
    textio::TextReader in;
    std::string keyword, settings;
    if (!in.open(g.CurrentDir + "datv/MAPparameters.txt") || !in.readLine(keyword) || !in.readLine(settings))
        return;
    if (settings.empty()) return;
    g.istat = replayMapParametersRecord(settings);
}

// Each file is treated with the cell size the first was.
Played readStep() {
    Form3& w = forms::form<Form3>();
    log(" ");
    log("In runSeqence  nseqrank=" + plainText(g.nseqrank));
    w.LModelData.Visible(false);
    readInputInForce();
    if (g.lsuccess >= 10) return Played::FileUnreadable;
    g.istat = forms::form<FEnterData>().EnterDataOK_f();
    // As the input's OK does: "next" and "previous" go on from the file shown.
    g.lstat = filesinDir(dataFilePath(1));
    log("In runsequence *****   end of EnterdataOK");
    return Played::Done;
}

Played filterStep() {
    g.ixyrgt = 0;
    FFilter& f = forms::form<FFilter>();
    f.Show();
    log("In RUNSEQUENCE line Filter -> call FCOK_f");
    g.istat = f.FCOK_f();
    // The filter said why it failed; the file's later steps would work on the curves before it.
    return g.istat == 0 ? Played::Done : Played::RunStops;
}

Played fitSetUpStep() {
    Form3& w = forms::form<Form3>();
    log("In TimerSeq Fit");
    log("In RUNSEQUENCE line FIT -> call CFit_f");
    g.ibacksub = 1;
    forms::form<FMenuScal>().CBackSub.Caption("background_substraction_on");
    g.istat = w.CFit_f();
    if (g.istat != 0) return Played::RunStops; // the context file was refused, with its line
    FFit& f = forms::form<FFit>();
    f.Form_Load();
    if (g.MP > 0) {
        f.CTestF.Visible(true);
        f.FitOK.Visible(true);
        g.istat = f.FitOK_f();
    }
    return Played::Done;
}

// One recorded step on the current file. Each recorded name plays what recorded it: "Store_file" is the
// regrouped curves stored under the suffix box, "Store_file_as_Ber" the conversion to raw Berlin files.
Played playStep(std::string_view step) {
    using Step = std::function<Played()>;
    auto done = [](auto f) -> Step {
        return [f] {
            f();
            return Played::Done;
        };
    };
    static const std::map<std::string_view, Step> table = {
        {seqstep::DrawMap, readStep},
        {seqstep::Filter, filterStep},
        {seqstep::GRAPHparameters,
         [] {
             g.istat = serialGraphParamsStep();
             log("In runsequence *****   end of GRAPHparameters");
             // Refused settings said why, as a refused filter does.
             return g.istat == 0 ? Played::Done : Played::RunStops;
         }},
        {seqstep::MAPparameters, done(mapParametersStep)},
        {seqstep::ProposeParam, done([] {
             log("****************In TimerSeq proposeStPar");
             g.istat = serialProposeParamStep();
         })},
        {seqstep::Fit, fitSetUpStep},
        {seqstep::FitTest, done([] {
             log("In TimerSeq FitTest");
             g.istat = replayFitTestRecord();
             log("In runsequence *****   end of FItTest");
         })},
        {seqstep::FitOK,
         [] {
             log("In TimerSeq FitOK");
             // A fit ended by the user on the first file was recorded with its stop mark: each file's fit
             // ends at the same cycle. The mark is played with its step.
             std::optional<history::FitStop> stoppedAt;
             if (g.iSeqStep < g.nSeqSteps && history::isFitStopMark(g.SeqSteps(g.iSeqStep + 1)))
                 stoppedAt = history::parseFitStopMark(g.SeqSteps(++g.iSeqStep));
             return playFitOKStep(stoppedAt) == 0 ? Played::Done : Played::RunStops;
         }},
        {seqstep::Model, done([] {
             g.istat = playModelStep();
             log("In runsequence *****   end of Model");
         })},
        {seqstep::ModelBack, done([] {
             g.istat = playModelBackStep();
             log("In runsequence *****   end of ModelBack");
         })},
        {seqstep::Capture, done([] {
             log("In TimerSeq Capture");
             log("In runsequence *****   start of Bimage2");
             // The picture only: the file's row is written at its end, so that the table holds one row
             // per file, with the values the whole treatment reached.
             capture::saveCurrentPicture("In TimerSeq");
             log("In runsequence *****   end of Bimage2");
         })},
        {seqstep::StoreGroup, done([] {
             g.lstat = TStorgSuffixa_f();
             log("In runsequence *****   end of Store_group");
         })},
        {seqstep::StoreFile, done([] {
             g.MODEPROG = "0";
             g.lstat = TStorgSuffixa_f();
             log("In runsequence *****   end of Store_file");
         })},
        {seqstep::StoreFileAsBer, done([] {
             g.lstat = CconvertORNtoBer_f();
             log("In runsequence *****   end of Store_group_as_Ber");
         })},
    };
    const auto it = table.find(step);
    return it == table.end() ? Played::Done : it->second();
}

// The end of a file: its row (a marked one when it could not be read), then the next file or the end.
void endFile(Form3& w, bool unreadable) {
    endOfFileRow(unreadable);
    ++g.nseqrank;
    if (g.nseqrank > g.NbSamples + 1) {
        log("runSeqence ends  nseqrank=" + plainText(g.nseqrank) +
            "  Nbsamples+1=" + plainText(g.NbSamples + 1));
        w.Cseq.Caption("Serial run");
        w.TimerSeq.Enabled(false);
        serialRunOver();
        return;
    }
    log("In TimerSeq filename=" + placeSeqFile(g.nseqrank));
    g.iSeqStep = 0;
}

// Clears the busy flag however the step ends.
struct BusyGuard {
    BusyGuard() { g.seqBusy = true; }
    ~BusyGuard() { g.seqBusy = false; }
};

} // namespace

void Form3::Cseq_Click() {
    // A run plays: a click would record a step that is never played and abandon the current file.
    if (serialRunPlaying()) {
        log("Cseq click ignored: the serial run is playing");
        return;
    }
    // Its first row and picture would be those of maps not corrected yet.
    if (stopForUncorrectedData()) return;
    g.lastSeqStep = std::string(seqstep::EndSeq);
    g.istat = storeSeqStep(g.lastSeqStep);
    g.istat = runSequence();
}

void Form3::TimerSeq_Timer() {
    // A tick that arrives while a step runs (a message box keeps the events going) starts nothing.
    if (g.seqBusy || !TimerSeq.Enabled()) return;
    BusyGuard busy;
    ++g.nSeqTicks;
    if (g.nSeqTicks <= g.nSeqTickLast + 3) return;
    g.nSeqTickLast = g.nSeqTicks;
    ++g.iSeqStep;
    // The end of the list ends the file as "EndSeq" does (a full list may lack it).
    g.curSeqStep = g.iSeqStep <= g.nSeqSteps ? g.SeqSteps(g.iSeqStep) : std::string(seqstep::EndSeq);
    if (g.curSeqStep == seqstep::EndSeq) {
        endFile(*this, false);
        return;
    }
    switch (playStep(g.curSeqStep)) {
    case Played::Done:
        break;
    case Played::FileUnreadable:
        // Its remaining steps would work on the previous file's data.
        endFile(*this, true);
        break;
    case Played::RunStops:
        TimerSeq.Enabled(false);
        break;
    }
}
