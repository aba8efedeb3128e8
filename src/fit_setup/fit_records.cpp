/*
 * Turns the fit set-up now on the form and in the program state into records that a later session
 * can read back, and keeps a stack of earlier parameter sets. writeFitRecords builds one block
 * through fitBlockOfForm and writes the same lines to the set-up file and, when it has a name, the
 * history file. The context file is written separately, from the typed texts. Write failures are
 * shown and returned as false, leaving the state in memory untouched.
 */
#include "fit_setup/fit_records.h"

#include <array>

#include "app/history.h"
#include "fit_setup/fit_form.h"
#include "masking/model_abscissa.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

std::string contextPath() {
    return g.CurrentDir + "datv/FitContext.txt";
}
std::string fitDatPath() {
    return g.CurrentDir + "datv/FITdat.txt";
}

void reportWriteFailure(const std::string& what) {
    forms::MsgBox("The fit set-up could not be written to " + what +
                  "\n\rThe set-up stays in memory and the fit goes on.");
}

using history::trimmed;

// The fifteen values in record order; 9 and 10 are the typed resolution texts.
history::FitContextValues typedContext() {
    return {g.sFitType,  g.sFitKernel, g.sRobustFit,   g.sCentreFit,   g.sSymmetry,
            g.sCyclesNb, g.sPrecision, g.sSampling,    g.skResolution, g.sAresolution,
            g.sBckmk,    g.sCnotC,     g.sSimulAnneal, g.sTilt,        g.sMultipleFiles};
}

// Text other than these three, including "1" and an empty cofactor, gives 0.
int16_t cofactorCode(const std::string& text) {
    if (text == "sin") return 1;
    if (text == "cos") return 2;
    if (text == "corr_hole") return 3;
    return 0;
}

// Row r (parameter r + 1) as the form shows it; the table where a row has no controls.
history::FitParameter rowParameter(FFit& f, int16_t r, int16_t code) {
    const int16_t n = static_cast<int16_t>(r + 1);
    history::FitParameter p;
    p.code = code;
    // All three boxes must exist, otherwise value and both limits come from the table, so one row
    // never mixes the two sources.
    const bool shown = f.TParValue.exists(r) && f.TParLL.exists(r) && f.TParHL.exists(r);
    p.value = shown ? f.TParValue[r].Text() : generalDouble(g.parr(n));
    p.low = shown ? f.TParLL[r].Text() : generalDouble(g.parlim(n, 1));
    p.high = shown ? f.TParHL[r].Text() : generalDouble(g.parlim(n, 2));
    p.status = f.CParStatus.exists(r) ? f.CParStatus[r].Text() : g.sParStatus(n);
    // Without a status text, the code decides: 0 is fixed, 2 is linked, anything else counts as
    // fitted.
    if (p.status.empty()) p.status = g.ipa(n) == 0 ? "fixed" : g.ipa(n) == 2 ? "linked" : "fitted";
    p.ipa = g.ipa(n);
    p.lpa = g.lpa(n);
    if (p.ipa == 2) {
        p.linkpar = g.linkpar(n);
        p.alink1 = g.alink(n, 1);
        p.alink2 = g.alink(n, 2);
    }
    return p;
}

} // namespace

history::FitBlock fitBlockOfForm() {
    FFit& f = forms::form<FFit>();
    history::FitBlock b;
    b.repeated = trimmed(g.sMultipleFiles) == "repeated_function";
    b.context = typedContext();
    // The block records the resolutions held as numbers, replacing the typed texts that
    // typedContext put at these two places.
    b.context[8] = exactSingle(g.kresol);
    b.context[9] = exactSingle(g.aresol);
    b.idimfunc = g.idimfunc;
    b.abscissa = recordedModelGraph(g);
    const int files = b.repeated ? g.NbSamples + 1 : 1;
    // r runs on through backgrounds, functions and files without a reset, matching the row order
    // installFitBlock fills; 43 is the table's limit.
    int16_t r = 0;
    for (int file = 1; file <= files; ++file) {
        history::FileBlock fb;
        // Each file takes nfunc + 1 slots, the first for its background. With nfunc = 2, file 2
        // has base 3 and its functions sit in slots 4 and 5.
        const int base = (g.nfunc + 1) * (file - 1);
        for (int p = 1; p <= g.npbck && r < 43; ++p, ++r) fb.background.push_back(rowParameter(f, r, 0));
        if (g.itilt == 1) fb.tilt = g.tilt;
        for (int j = 1; j <= g.nfunc; ++j) {
            const int s = base + j;
            if (s > 50) break;
            history::FitFunction fn;
            fn.name = f.CFuncName.exists(s) ? f.CFuncName[s].Caption() : g.sFuncName(s);
            fn.icetyp = g.icetyp(s);
            fn.ityp = g.ityp(s);
            // The table holds this flag only up to slot 12, so a higher slot without a check box
            // records 0.
            fn.idisp = f.CheckDisp.exists(s) ? static_cast<int16_t>(f.CheckDisp[s].Value() == 1)
                                             : (s <= 12 ? g.idisp(s) : int16_t{0});
            fn.cofactor = g.sCofactor(s).empty() ? "1" : g.sCofactor(s);
            // Counts and codes come from the first file's function in every part.
            for (int p = 1; p <= g.nptyp(j) && p <= 30 && r < 43; ++p, ++r)
                fn.parameters.push_back(rowParameter(f, r, g.iparcode(j, p)));
            fb.functions.push_back(std::move(fn));
        }
        b.files.push_back(std::move(fb));
    }
    return b;
}

bool writeFitContextFile() {
    // The values carry no labels: readFitContext assigns them by line position, so this order must
    // not change.
    const history::FitContextValues c = typedContext();
    history::Lines lines;
    for (const std::string& v : c) lines.push_back(trimmed(v));
    if (history::rewriteWhole(contextPath(), lines)) return true;
    reportWriteFailure(contextPath());
    return false;
}

bool writeFitRecords() {
    for (int s = 0; s <= 50; ++s) g.icofac(s) = cofactorCode(g.sCofactor(s));
    const history::Lines lines = history::fitBlockLines(fitBlockOfForm());
    // A failed set-up file does not stop the history record; either failure makes the result
    // false.
    bool ok = true;
    if (!history::rewriteWhole(fitDatPath(), lines)) {
        reportWriteFailure(fitDatPath());
        ok = false;
    }
    // No history file is kept in this run when it has no name.
    if (!g.histoPath.empty() && !history::appendRecord(lines)) {
        reportWriteFailure("the history file " + g.histoPath);
        ok = false;
    }
    return ok;
}

void pushParameterLayer() {
    // Copying runs from the oldest layer down, so each is saved before being overwritten; the
    // former layer 10 drops out.
    for (int layer = 10; layer >= 2; --layer) {
        for (int i = 1; i <= 43; ++i) g.parsave(i, layer) = g.parsave(i, layer - 1);
        g.parsaveSig(layer) = g.parsaveSig(layer - 1);
    }
    for (int i = 1; i <= 43; ++i) g.parsave(i, 1) = g.parr0(i);
    // The signature describes the model at the time of the call, so call this while parr0 still
    // belongs to it.
    g.parsaveSig(1) = modelSignature();
}

// Describes the model's layout, not its parameter values: one function with ityp 3, icetyp 0 and 4
// parameters adds " f3/0/4". Tilt and centre count only when their flag is 1, so a pending -1
// gives 0.
std::string modelSignature() {
    std::string s = "class " + plainText(g.ifitclass) + " bck " + plainText(g.npbck) + " rep " +
                    plainText(g.iparm == 1 ? 1 : 0);
    for (int j = 1; j <= g.nfunc && j <= 50; ++j)
        s += " f" + plainText(g.ityp(j)) + "/" + plainText(g.icetyp(j)) + "/" + plainText(g.nptyp(j));
    s += " tilt " + plainText(g.itilt == 1 ? 1 : 0) + " centre " + plainText(g.icentrefit == 1 ? 1 : 0) +
         " MP " + plainText(g.MP);
    return s;
}
