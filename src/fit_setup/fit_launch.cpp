// The launch: RUN FIT and the test calculation turn the form into the parameter table, record it and run
// the engine; the replay of the "FitOK" and "FitTest" steps.
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/history.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/quit.h"
#include "app/serial_run.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/gradient.h"
#include "fit/model_entry.h"
#include "fit_setup/fit_codes.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "graphics/graph_renderer.h"
#include "masking/curves.h"
#include "masking/distributions.h"
#include "platform/clock.h"
#include "platform/forms/forms.h"
#include "platform/forms/held_messages.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/forms/program_end.h"
#include "platform/numtext.h"
#include "reduction/uncorrected_data.h"
#include "results/error_estimates.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

const char* const kChooseMultipleFiles =
    "In the 'Multiple_Files Box' choose 'single_function' or 'repeated_function'";

const char* const kNewLine = "\n\r";
constexpr int16_t kNumChars = 16; // digits, signs, point, "E" and the blank of the valid-character table

void debugLog(const std::string& text) {
    if (g.idebug > 0) g.istat = writeLog(text);
}

// One parameter row as RUN FIT takes it, checked before anything is written.
struct RowTexts {
    std::string value, low, high, status;
    bool fixedZero = false;
    double v = 0, lo = 0, hi = 0;
};

std::string rowName(FFit& f, int r) {
    return f.LPar.exists(r) && !f.LPar[r].Caption().empty() ? " (" + f.LPar[r].Caption() + ")"
                                                            : std::string();
}

// The text of a box of row r, or "" when the row has no such box.
template <class Array> std::string boxText(Array& a, int r) {
    return a.exists(r) ? a[r].Text() : std::string();
}

// A row's box text, checked: an exponent the user typed is worked out (the program's own texts are taken as
// they stand); nothing once a bad character is shown.
template <class Array> std::optional<std::string> checkedText(Array& a, int r, const std::string& text) {
    const std::string checked =
        checkNumText(text, kNumChars, a.exists(r) ? sourceOf(a[r]) : TextSource::Written);
    if (!badCharacter(checked)) return checked;
    forms::MsgBox("There is an invalid character:  " + g.badChar + kNewLine + text);
    return std::nullopt;
}

// A checked bound or value text as a number: an empty text and one too large for the fit's arithmetic are
// named with their row and box; the number check gives its own messages.
std::optional<double> rowNumber(const std::string& text, FFit& f, int r, const char* box) {
    const std::string where = "The " + std::string(box) + " of parameter " + plainText(r + 1) + rowName(f, r);
    if (text.find_first_not_of(' ') == std::string::npos) {
        forms::MsgBox(where + " is empty: type a number");
        return std::nullopt;
    }
    if (beyondSingleRange(text)) {
        forms::MsgBox(where + ", " + text +
                      ", is beyond the single-precision range (the fit takes magnitudes "
                      "below 1.134E+38)");
        return std::nullopt;
    }
    const std::optional<double> v = typedNumber(text, false, -FLT_MAX, FLT_MAX, TextSource::Written);
    if (v && !(std::fabs(*v) <= history::kMaxFitValue)) {
        forms::MsgBox(where + ", " + text + ", " + history::kTooLargeForFit);
        return std::nullopt;
    }
    return v;
}

// Reads and checks every row; nothing when a box is refused (its message shown). The texts kept are the
// checked ones, which the boxes show from then on and the records hold.
std::optional<std::vector<RowTexts>> checkedRows(FFit& f) {
    std::vector<RowTexts> rows(static_cast<size_t>(std::max<int16_t>(g.MP, 0)));
    for (int r = 0; r < g.MP; ++r) {
        RowTexts& t = rows[static_cast<size_t>(r)];
        t.value = boxText(f.TParValue, r);
        t.low = boxText(f.TParLL, r);
        t.high = boxText(f.TParHL, r);
        t.status = f.CParStatus.exists(r) ? f.CParStatus[r].Text() : std::string();
        if (t.value == " ") { // a blank value fixes the parameter at 0
            t.fixedZero = true;
            t.value = t.low = t.high = "0.";
            t.status = "fixed";
            continue;
        }
        const std::optional<std::string> value = checkedText(f.TParValue, r, t.value);
        if (!value) return std::nullopt;
        t.value = *value;
        const std::optional<double> v = rowNumber(t.value, f, r, "value");
        if (!v) return std::nullopt;
        const std::optional<std::string> low = checkedText(f.TParLL, r, t.low);
        if (!low) return std::nullopt;
        t.low = *low;
        const std::optional<double> lo = rowNumber(t.low, f, r, "low_limit");
        if (!lo) return std::nullopt;
        const std::optional<std::string> high = checkedText(f.TParHL, r, t.high);
        if (!high) return std::nullopt;
        t.high = *high;
        const std::optional<double> hi = rowNumber(t.high, f, r, "high_limit");
        if (!hi) return std::nullopt;
        t.v = *v;
        t.lo = *lo;
        t.hi = *hi;
    }
    return rows;
}

void takeContext(FFit& f) {
    g.sFitType = f.ComboFitType.Text();
    setFitTypeCodes(g.sFitType);
    g.sFitKernel = f.ComboFitKernel.Text();
    g.sRobustFit = f.ComboRobustFit.Text();
    g.sCentreFit = f.ComboCentreFit.Text();
    g.sSymmetry = f.ComboSymmetry.Text();
    g.isym = g.sSymmetry == "versus_X_axis"   ? 1
             : g.sSymmetry == "versus_Y_axis" ? 2
             : g.sSymmetry == "versus_Centre" ? 3
             : g.sSymmetry == "add_180°"      ? 4
                                              : 0;
    g.sCyclesNb = f.ComboCyclesNb.Text();
    g.ncycl = history::cycleCountOf(g.sCyclesNb).value_or(0); // checked before
    g.lc = 0;
    g.sPrecision = f.ComboPrecision.Text();
    g.pre = static_cast<float>(valText(g.sPrecision));
    g.skResolution = f.TkResolution.Text();
    g.kresol = static_cast<float>(valText(g.skResolution));
    g.sAresolution = f.TAresolution.Text();
    g.aresol = static_cast<float>(valText(g.sAresolution));
    g.sBckmk = f.CBckmk.Caption();
    g.sCnotC = f.CCnotC.Caption();
    g.sTilt = f.TTilt.Text();
    // The several-files option belongs to several data files: the fit of one file is one model, recorded
    // as such whatever the hidden box kept of the files treated before it.
    g.sMultipleFiles = g.ndlu > 1 ? f.CMultipleFiles.Text() : std::string();
}

void resolutionTables() {
    g.npresol = 0;
    g.ikresol = 0;
    if (g.kresol != 0) {
        g.ikresol = 1;
        g.npresol = 15;
        g.nupic = 10;
        g.istat = distribWeights(10);
    }
    g.iaresol = 0;
    if (g.aresol != 0) {
        g.iaresol = 1;
        g.npresol = 15;
        g.nupic = 11;
        g.istat = distribWeights(11);
    }
}

void buildTable(FFit& f, const std::vector<RowTexts>& rows) {
    g.m = 0;
    g.rowsOfTable = true;
    for (int16_t i = 1; i <= g.MP; ++i) {
        const int r = i - 1;
        const RowTexts& t = rows[static_cast<size_t>(r)];
        if (f.TParValue.exists(r)) f.TParValue[r].Text(t.value);
        if (f.TParLL.exists(r)) f.TParLL[r].Text(t.low);
        if (f.TParHL.exists(r)) f.TParHL[r].Text(t.high);
        if (t.fixedZero && f.CParStatus.exists(r)) f.CParStatus[r].Text(t.status);
        g.parr0(i) = g.parr(i) = t.v;
        g.parlim(i, 1) = t.lo;
        g.parlim(i, 2) = t.hi;
        if (t.status == "fitted") {
            g.ipa(i) = 1;
            g.lpa(++g.m) = i;
        } else if (t.status == "fixed") {
            g.ipa(i) = 0;
        } else if (t.status == "linked") {
            g.ipa(i) = 2;
            const int16_t target = g.linkpar(i);
            if (target >= 1 && target < i) g.parr(i) = g.alink(i, 1) * g.parr(target) + g.alink(i, 2);
        }
        g.sParStatus(i) = t.status;
        if (!(g.parr(i) >= 0)) {
            g.ipospar(i) = 0;
            if (f.CparstatusP.exists(r)) f.CparstatusP[r].Caption("");
        }
    }
}

void logTable() {
    if (g.idebug <= 0) return;
    std::string line = "parameters in FitOK_f:  ";
    for (int i = 1; i <= g.MP; ++i) line += plainText(g.parr(i)) + "  ";
    debugLog(line);
    line = "ipa";
    for (int i = 1; i <= g.MP; ++i) line += "  " + plainText(g.ipa(i));
    debugLog(line);
    line = "lpa";
    for (int i = 1; i <= g.MP; ++i) line += "  " + plainText(g.lpa(i));
    debugLog(line);
}

// Records a serial-run step once, however often it is run in a row. A step of several lines (a stopped fit
// and its stop mark) is told from the one before by its last line.
void recordStep(int16_t kind, const history::Lines& step) {
    if (g.nseqrank <= 0) return;
    g.istepSeq = kind;
    if (g.lastSeqStep == step.back()) return;
    g.lastSeqStep = step.back();
    for (const std::string& line : step)
        if ((g.istat = storeSeqStep(line)) != 0) return;
}
void recordStep(int16_t kind, const std::string& name) {
    recordStep(kind, history::Lines{name});
}

// The workspace window's fit button and progress label while the engine runs; whatever way the run
// ends, the button reads "fit" again in its former colour and the label and the timer are off. The
// clicks on "end fit" and on QUIT get through the pauses of the cycles; all other input waits.
class RunningFit {
public:
    // `endAt`: where a replayed fit is ended as the user's was.
    explicit RunningFit(std::optional<history::FitStop> endAt)
        : w_(forms::form<Form3>()), colour_(w_.Cfit.BackColor()), through_({&w_.Cfit, &w_.CmdQuit}) {
        w_.LFitTimer.Caption("0");
        w_.LFitTimer.Visible(true);
        w_.Cfit.BackColor(forms::RGB(255, 255, 0));
        w_.Cfit.Caption("end fit");
        const DateTime now = clockNow();
        g.tfit(1) = static_cast<float>(now.hour * 3600 + now.minute * 60 + now.second);
        g.iendstop = 0;
        g.iquitfit = 0;
        g.lcendfit = endAt ? endAt->cycle : 0;
        g.evendfit = endAt ? endAt->evaluations : 0;
        g.ifitrun = 1;
    }
    ~RunningFit() {
        g.ifitrun = 0;
        g.iendstop = 0;
        g.lcendfit = g.evendfit = 0;
        w_.LFitTimer.Visible(false);
        w_.TimerFit.Interval(0);
        w_.TimerFit.Enabled(false);
        w_.Cfit.Caption("fit");
        w_.Cfit.BackColor(colour_);
    }
    RunningFit(const RunningFit&) = delete;
    RunningFit& operator=(const RunningFit&) = delete;

private:
    Form3& w_;
    int32_t colour_;
    forms::ClicksGetThrough through_;
};

// What became of a run of the engine.
enum class Outcome { Ended, Failed, Quit };
struct Run {
    Outcome outcome = Outcome::Ended;
    // The "FitOK" record of the run, which says where a fit the user ended stopped.
    history::Lines record = history::fitOKRecord();
    // What the final evaluation said of the end (why the errors are unavailable, or what a bound holds);
    // "" when the fit ended well.
    std::string why;
};

// The final evaluation's word on a fit that ended, once the panel and final_matrix.txt say the same; held
// back while the program plays steps by itself (errorsUnavailable keeps the news).
void tellWhy(const Run& run) {
    if (run.outcome == Outcome::Ended && !run.why.empty() && !replayingOrPlaying()) forms::MsgBox(run.why);
}

// The engine from the table FitOK_f built, then the final evaluation whose curvature gives the errors.
// A fit that ran is recorded as the step "FitOK", after the fit block that FitOK_f recorded, so that a
// replay fits again; a fit ended by "end fit" or QUIT is recorded as stopped where it was, at its cycle or
// in its final evaluation, and `endAt` ends a replayed one where it was recorded. Failed after `failure` was
// shown; Quit when QUIT was clicked during the fit: the program then ends with the fit's values saved, and
// nothing may touch a window afterwards.
Run runEngine(const std::string& failure, std::optional<history::FitStop> endAt = std::nullopt) {
    int16_t status = 0;
    Run run;
    {
        // The progress label and the fit button are put back before any message shows.
        RunningFit running(endAt);
        g.sFitOn = "yes";
        noteFittedCurve();
        status = p2fixy();
        // The driver's own mark of the end command, before the final evaluation looks at the values.
        std::optional<history::FitStop> stop;
        if (status == 0 && (g.ifitstat == 6 || g.ifitstat == 7)) stop = history::FitStop{g.lc, 0};
        if (status == 0) run.why = finalEvaluation();
        if (status == 0 && g.finalStopped == 1) stop = history::FitStop{0, g.finalEvaluations};
        run.record = history::fitOKRecord(stop);
    }
    if (status == 0 && !g.histoPath.empty() && !history::appendRecord(run.record))
        writeLog("The fit could not be recorded in the history file " + g.histoPath);
    if (g.iquitfit == 1) {
        g.iquitfit = 0;
        // No panel shows the end any more: the report still says where the fit ended.
        if (status == 0) reportErrors();
        g.istat = quitprog();
        run.outcome = Outcome::Quit;
        return run;
    }
    if (status != 0) {
        forms::MsgBox(failure);
        run.outcome = Outcome::Failed;
        return run;
    }
    return run;
}

void redraw(const std::string& who) {
    debugLog("In " + who + "  call pgrg");
    g.istat = pgrg();
    debugLog("In " + who + "  call DrawGraph");
    g.lstat = DRAWGRAPH();
}

// The several-files choice as the "multiple files" box shows it, whether it was picked from the list or
// set by the program (the several-files dialog, a fit context read back): "repeated_function" repeats the
// model for each file when that is not done yet, "single_function" keeps one model. False, with the
// message, when the box shows neither, or the model cannot be repeated.
bool takeMultipleFilesBox(FFit& f) {
    // Not taken before the data are corrected (the several-files question answered among them): the
    // commands that fit or test go through here. The set-up alone (FitOK_f) reads no data: a replay plays
    // it where the user set it up, also between several files read and their several-files record.
    if (stopForUncorrectedData()) return false;
    if (g.ndlu < 2) return true;
    const std::string shown = history::trimmed(f.CMultipleFiles.Text());
    if (shown == "repeated_function") {
        if (g.MP == 0 || (g.iparm == 1 && f.repeatedCopiesExist())) return true;
        return f.CMultipleFiles_f() == 0;
    }
    if (shown == "single_function") {
        if (g.iparm != -1 || f.repeatedCopiesExist()) g.istat = f.CMultipleFiles_f();
        return true;
    }
    forms::MsgBox(kChooseMultipleFiles);
    return false;
}

} // namespace

void FFit::showFitActions() {
    FAction.Enabled(true);
    FAction.Visible(true);
    if (g.MP <= 0) return;
    CTestF.Visible(true);
    FitOK.Visible(true);
}

void FFit::FitOK_Click() {
    g.istat = FitOK0_f();
}

int16_t FFit::FitOK_f() {
    // "repeated_function" as the several-files choice sets it, before the model was repeated for each
    // file: the further files' blocks would hold no function, and the fit would run on zeros.
    if (g.ndlu >= 2 && g.iparm == 1 && g.MP > 0 && !repeatedCopiesExist()) {
        forms::MsgBox(kChooseMultipleFiles);
        g.istat = 1;
        return 1;
    }
    // Every box is checked first: a refused text leaves the context, the files and the table as they were.
    if (!history::cycleCountOf(ComboCyclesNb.Text())) {
        forms::MsgBox(history::cyclesRefused(ComboCyclesNb.Text()));
        g.istat = 1;
        return 1;
    }
    const std::optional<std::vector<RowTexts>> rows = checkedRows(*this);
    if (!rows) {
        g.istat = 1;
        return 1;
    }
    takeContext(*this);
    writeFitContextFile();
    resolutionTables();
    buildTable(*this, *rows);
    // The curvature in memory belongs to an earlier model or values: no errors until a fit ends well, and
    // no verdict of an earlier fit beside a khi2 computed without fitting.
    g.errorsUnavailable = 1;
    g.errorsWhy.clear();
    g.ifitstat = 0;
    g.fitEndNote.clear();
    for (int16_t p = 1; p <= 43; ++p) g.boundHeld(p) = 0;
    logTable();
    g.icod = 4;
    g.modelData = g.dataRead;
    writeFitRecords();
    g.lstat = pwidc();
    // One set-up the user made, one layer: a replay's "FitTest" and "FitOK" build again the set-up of the
    // block just played, which it neither records nor keeps a second time.
    if (history::recordedNow({std::string(history::keywordText(history::Keyword::Fit))}))
        pushParameterLayer();
    g.icod = 5;
    if (forms::isLoaded<Form3>()) forms::form<Form3>().CmodDat.Visible(true);
    return 0;
}

namespace {
// FitOK2_f: the exponent warning, the engine and the redraw; the run as far as it went.
Run fitOK2(FFit& f) {
    int16_t p = g.npbck;
    for (int16_t slot = 1; slot <= g.nfunc; ++slot) {
        for (int16_t k = 1; k <= g.nptyp(slot); ++k) {
            ++p;
            if (g.iparcode(slot, k) != 7) continue;
            if (g.iexpwarn == 1) {
                g.iexpwarn = 0;
                continue;
            }
            if (g.parr(p) > 5.0) {
                g.iexpwarn = 1;
                forms::MsgBox("The exponent start parameter " + plainText(g.parr(p)) + " looks very big" +
                              kNewLine + "You may either change it " + kNewLine +
                              "or confirm it by clicking again on RUN FIT");
                return {};
            }
        }
    }
    f.Hide();
    const Run run = runEngine("End in FitOK2 because a problem occurred in the fitting process");
    if (run.outcome == Outcome::Ended) redraw("FitOK_Click");
    tellWhy(run);
    return run;
}
} // namespace

int16_t FFit::FitOK0_f() {
    if (!takeMultipleFilesBox(*this)) {
        g.istat = 1;
        return 0;
    }
    g.istat = FitOK_f();
    const bool built = g.istat == 0;
    if (built && g.ncycl == 0 && g.nclick0 == 0) {
        forms::MsgBox(
            "Input a >0 number of cycles, or just click again on 'Run Fit' to perform a 0 cycle run");
        g.nclick0 = 1;
        return 0;
    }
    Run run;
    if (built) {
        run = fitOK2(*this);
        g.istat = 0;
    }
    if (forms::programEnding()) return 0; // QUIT during the fit: the windows have gone
    recordStep(5, run.record);
    g.nclick0 = 0;
    forms::form<Form3>().Show();
    return 0;
}

int16_t FFit::FitOK2_f() {
    fitOK2(*this);
    return 0;
}

void FFit::CTestF_Click() {
    if (!takeMultipleFilesBox(*this)) return;
    // The first parameter of the first function (its intensity) must be typed before a model is drawn.
    if (g.MP > g.npbck) {
        const std::string text = boxText(TParValue, g.npbck);
        const std::optional<double> v = strictNumber(text);
        if (!v || *v == 0) {
            forms::MsgBox("You have to input parameters first");
            return;
        }
    }
    g.istat = FitOK_f();
    g.icurv = 1;
    if (g.istat != 0) return;
    Hide();
    debugLog("In CTestF_Click  call pgrg");
    g.istat = pgrg();
    g.lc = 0;
    debugLog("In CTestF_Click  call DrawGraph");
    g.lstat = DRAWGRAPH();
    recordStep(4, "FitTest");
}

int16_t playedSetUp(std::string* refusal) {
    FFit& f = forms::form<FFit>();
    if (refusal == nullptr) return f.FitOK_f();
    forms::HeldMessages held;
    const int16_t status = f.FitOK_f();
    if (status != 0) {
        *refusal = held.takeJoined();
        if (refusal->empty()) *refusal = "The fit window does not take the model's boxes.";
    }
    return status;
}

namespace {
// The fit of the replay and of the serial run, `failure` shown when the engine fails; `endAt` ends it where
// the user ended the fit recorded.
int16_t playedFitOK(const std::string& failure, const std::string& who, std::optional<history::FitStop> endAt,
                    std::string* refusal = nullptr) {
    FFit& f = forms::form<FFit>();
    if (playedSetUp(refusal) != 0) return 1;
    const Run run = runEngine(failure, endAt);
    if (run.outcome != Outcome::Ended) return 1;
    redraw(who);
    tellWhy(run);
    if (g.MP > 0) f.showFitActions();
    recordStep(5, run.record);
    return 0;
}
} // namespace

int16_t replayFitOKRecord(std::optional<history::FitStop> stoppedAt, std::string* refusal) {
    return playedFitOK("End of start a file because a problem tool place in the fitting process",
                       "STARTAFILE line FitOK", stoppedAt, refusal);
}

int16_t playFitOKStep(std::optional<history::FitStop> stoppedAt) {
    return playedFitOK("The sequence Timer stops because a problem occurred in the fitting process",
                       "RUNSEQUENCE line FitOK", stoppedAt);
}

int16_t replayFitTestRecord(std::string* refusal) {
    FFit& f = forms::form<FFit>();
    // A refused set-up has nothing to draw.
    if (playedSetUp(refusal) != 0) return 1;
    g.ncycl = 0;
    // The test draws the model of the recorded block; the rows keep that block's texts, which the results
    // display would write again rounded, so that the "FitOK" recorded after the block fits from them as
    // the user's RUN FIT did.
    std::vector<std::array<std::string, 3>> rows;
    for (int16_t r = 0; r < g.MP; ++r)
        rows.push_back({boxText(f.TParValue, r), boxText(f.TParLL, r), boxText(f.TParHL, r)});
    // Several data files read and not corrected yet wait for their several-files record, which follows (a
    // ratio typed in the workspace sets the fit up in between, on the maps corrected before): it corrects
    // them and draws the model over their curves.
    if (!dataUncorrected()) redraw("STARTAFILE line FitTest");
    for (int16_t r = 0; r < static_cast<int16_t>(rows.size()); ++r) {
        const auto& t = rows[static_cast<size_t>(r)];
        forms::quietly(f.TParValue, r, [&](forms::TextBox& b) { b.Text(t[0]); });
        forms::quietly(f.TParLL, r, [&](forms::TextBox& b) { b.Text(t[1]); });
        forms::quietly(f.TParHL, r, [&](forms::TextBox& b) { b.Text(t[2]); });
    }
    if (g.MP > 0) f.showFitActions();
    g.lc = 0;
    recordStep(4, "FitTest");
    return 0;
}
