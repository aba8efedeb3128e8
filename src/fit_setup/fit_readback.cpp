// Reading a fit set-up back: the context (the workspace's CFit_f), the model from a fit block (the fit
// window's loader) and "Input last functions + parameters".

#include <array>
#include <filesystem>
#include <functional>

#include "app/history.h"
#include "app/logs.h"
#include "fit_setup/fit_codes.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "masking/distributions.h"
#include "masking/model_abscissa.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr const char* kContextWrong = "This action produced an error, the context is wrong";
constexpr const char* kSetUpFile = "datv/FITdat.txt";
// A fit set-up is a few kilobytes; a bigger file is not one.
constexpr std::size_t kMaxSetUpBytes = std::size_t{1} << 20;

// What keeps the set-up file from being read, as the user can act on it; "" when it opened.
std::string setUpFileFault(textio::TextReader& file) {
    const std::string path = g.CurrentDir + kSetUpFile;
    if (file.open(path, kMaxSetUpBytes)) return "";
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return "does not exist";
    if (fs::is_directory(st)) return "is a folder";
    if (!fs::is_regular_file(st)) return "is not an ordinary file (a pipe or a device stands under its name)";
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxSetUpBytes)
        return "is too large for a fit set-up (" + plainText(static_cast<double>(size)) + " bytes)";
    return "cannot be read (no permission)";
}

void refuseSetUpFile(const std::string& cause) {
    forms::MsgBox(std::string(kContextWrong) + "\n\rThe file " + kSetUpFile + " " + cause);
    g.istat = 1;
}

bool readingMode() {
    return g.iOldProcess > 0 || g.iDemo > 0 || g.iInputPar > 0;
}

using history::trimmed;

std::array<std::string*, 15> contextValues() {
    return {&g.sFitType,  &g.sFitKernel, &g.sRobustFit,   &g.sCentreFit,   &g.sSymmetry,
            &g.sCyclesNb, &g.sPrecision, &g.sSampling,    &g.skResolution, &g.sAresolution,
            &g.sBckmk,    &g.sCnotC,     &g.sSimulAnneal, &g.sTilt,        &g.sMultipleFiles};
}

// The parameter table without a model.
void clearModelTable() {
    g.MP = g.m = g.npbck = g.nfunc = g.nfuncx = g.ipic = 0;
    g.itilt = 0;
    g.icentrefit = 0;
    for (int s = 0; s <= 50; ++s) {
        if (s >= 1) {
            g.ityp(s) = 0;
            g.icetyp(s) = 0;
        }
        g.nptyp(s) = 0;
        for (int p = 1; p <= 30; ++p) g.iparcode(s, p) = 0;
        g.icofac(s) = 0;
        g.sCofactor(s).clear();
        g.sFuncName(s).clear();
    }
    for (int s = 0; s <= 12; ++s) g.idisp(s) = 0;
    for (int s = 1; s <= 9; ++s) {
        g.idistrib(s) = 0;
        g.ipdistrib(s) = 0;
    }
    for (int i = 1; i <= 43; ++i) {
        g.parr(i) = 0;
        g.ipa(i) = g.lpa(i) = g.linkpar(i) = g.ipospar(i) = 0;
        g.idispar(i, 1) = g.idispar(i, 2) = 0; // no parameter is a width until the block says so
        g.alink(i, 1) = g.alink(i, 2) = 0;
        g.sParStatus(i).clear();
    }
}

} // namespace

// ---- The context (CFit_f)

int16_t readFitContext() {
    const std::array<std::string*, 15> v = contextValues();
    if (readingMode() && g.fitReader) {
        const std::string line = g.fitReader->line().value_or("");
        const std::vector<std::string> f = history::fitContextFields(line);
        const int blanks = static_cast<int>(f.size()) - 1;
        // A cycle count or a resolution the fit window would not take is refused with its line, the
        // context untouched.
        if (const auto why = history::fitContextRefusal(f))
            return forms::form<FFit>().refuseBlock(g.fitReader->count(), line, *why);
        // The dimension line goes with the fit type: refused, it leaves the context as it was.
        const std::string dimensionLine = g.fitReader->line().value_or("");
        std::string why;
        const std::optional<history::DimensionLine> dimension =
            history::parseDimensionLine(dimensionLine, f.empty() ? std::string() : f[0], &why);
        if (!dimension) return forms::form<FFit>().refuseBlock(g.fitReader->count(), dimensionLine, why);
        if (blanks < 13) {
            forms::MsgBox("Some data are missing in   " + lineExcerpt(line));
            const char* defaults[] = {"0.", "0.", "keyboard", "centered", "none", "0.", "straight"};
            for (int k = 8; k < 15; ++k) *v[k] = defaults[k - 8];
        }
        for (int k = 0; k <= blanks && k < 15; ++k) *v[k] = f[k];
        g.idimfunc = dimension->idimfunc;
        // The graph whose unit the model's values were recorded in: a record without it keeps the graph
        // held now, as the records of older versions were played.
        if (!dimension->abscissa.empty()) keepModelGraph(g, dimension->abscissa);
    } else {
        // One value a line; a missing file (no fit yet) keeps the values the form has.
        const std::string path = g.CurrentDir + "datv/FitContext.txt";
        textio::TextReader file;
        if (file.open(path, 1 << 16)) {
            std::array<std::string, 15> items;
            int k = 0;
            while (k < 15 && file.readItem(items[static_cast<size_t>(k)])) ++k;
            if (k > 5 && !history::cycleCountOf(items[5])) {
                forms::MsgBox("The fit context cannot be read, line 6 of " + path + ":\n\r" + items[5] +
                              "\n\r" + history::cyclesRefused(items[5]));
                g.istat = 1;
                return 1;
            }
            for (int i = 0; i < k; ++i) *v[static_cast<size_t>(i)] = items[static_cast<size_t>(i)];
            if (k < 15) forms::MsgBox("Some data are missing in   " + path);
        } else {
            const FFit& f = forms::form<FFit>();
            const std::array<std::string, 15> shown = {
                f.ComboFitType.Text(),   f.ComboFitKernel.Text(), f.ComboRobustFit.Text(),
                f.ComboCentreFit.Text(), f.ComboSymmetry.Text(),  f.ComboCyclesNb.Text(),
                f.ComboPrecision.Text(), f.ComboSampling.Text(),  f.TkResolution.Text(),
                f.TAresolution.Text(),   f.CBckmk.Caption(),      f.CCnotC.Caption(),
                f.TsimulAnneal.Text(),   f.TTilt.Text(),          f.CMultipleFiles.Text()};
            for (int k = 0; k < 15; ++k) *v[k] = shown[static_cast<size_t>(k)];
        }
    }
    for (std::string* s : v) *s = trimmed(*s);

    FFit& f = forms::form<FFit>();
    f.ComboFitType.Text(g.sFitType);
    f.ComboFitKernel.Text(g.sFitKernel);
    f.ComboRobustFit.Text(g.sRobustFit);
    f.ComboCentreFit.Text(g.sCentreFit);
    f.ComboSymmetry.Text(g.sSymmetry);
    f.ComboCyclesNb.Text(g.sCyclesNb);
    f.ComboPrecision.Text(g.sPrecision);
    f.ComboSampling.Text(g.sSampling);
    f.TkResolution.Text(g.skResolution);
    f.TAresolution.Text(g.sAresolution);
    f.CBckmk.Caption(g.sBckmk);
    f.CCnotC.Caption(g.sCnotC);
    f.TsimulAnneal.Text(g.sSimulAnneal);
    f.TTilt.Text(g.sTilt);
    f.CMultipleFiles.Text(g.sMultipleFiles);
    // The window was set up at start-up: the choice of repeating the model follows the files loaded now, the
    // fit types, the tilt box and the unit the data.
    f.LMultipleFiles.Visible(g.ndlu > 1);
    f.CMultipleFiles.Visible(g.ndlu > 1);
    f.Show();

    setFitTypeCodes(g.sFitType);
    f.followDataDimension();
    g.kresol = static_cast<float>(valText(g.skResolution));
    g.aresol = static_cast<float>(valText(g.sAresolution));
    std::string logLine = "In CFIT_f ifonc=" + plainText(g.ifonc) + "  fit context:";
    for (int k = 0; k < 15; ++k)
        logLine += " " + (k == 8 ? generalSingle(g.kresol) : k == 9 ? generalSingle(g.aresol) : *v[k]);
    g.istat = writeLog(logLine);
    return 0;
}

int16_t Form3::CFit_f() {
    return readFitContext();
}

// ---- The loader

void FFit::Form_Load() {
    formLoad_f();
}

void FFit::clearRefusedBlock() {
    FitUnLoadAll();
    clearModelTable();
    FitOK.Visible(false);
    CTestF.Visible(false);
}

int16_t FFit::refuseBlock(int32_t line, const std::string& text, const std::string& why) {
    clearRefusedBlock();
    const std::string where = g.iInputPar > 0 ? std::string(" of ") + kSetUpFile : std::string();
    forms::MsgBox("The fit set-up cannot be read, line " + plainText(line) + where + ":\n\r" +
                  lineExcerpt(text) + (why.empty() ? std::string() : "\n\r" + why));
    g.istat = 1;
    return 1;
}

int16_t FFit::installFitBlock(const std::vector<history::FileBlock>& files) {
    const bool repeated = trimmed(g.sMultipleFiles) == "repeated_function";
    const int F = static_cast<int>(files.size());
    const int loaded = g.NbSamples + 1;
    auto partLine = [](const history::FileBlock& b) {
        return "background " + plainText(b.background.size());
    };
    if (repeated ? F != loaded : F != 1) {
        const history::FileBlock& b = F > 1 ? files[1] : files[0];
        return refuseBlock(b.line, partLine(b),
                           "It is made for " + plainText(F) + " data file(s), " + plainText(loaded) +
                               " are loaded.");
    }
    const history::FileBlock& first = files[0];
    const int nf = static_cast<int>(first.functions.size());
    int total = 0;
    for (const history::FileBlock& b : files) {
        bool alike =
            b.background.size() == first.background.size() && b.functions.size() == first.functions.size();
        for (int j = 0; alike && j < nf; ++j)
            alike = b.functions[j].parameters.size() == first.functions[j].parameters.size();
        if (!alike) return refuseBlock(b.line, partLine(b), "Its parts for the data files differ.");
        total += static_cast<int>(b.background.size());
        for (const history::FitFunction& fn : b.functions) total += static_cast<int>(fn.parameters.size());
    }
    if (total > 43 || (nf + 1) * F - 1 > 50)
        return refuseBlock(files.back().line, partLine(files.back()),
                           "The model has more than 43 parameters or 50 functions.");

    FitUnLoadAll();
    clearModelTable();
    if (repeated) {
        g.iparm = 1;
        g.imult = 2;
    } else if (g.iparm == 1) {
        g.iparm = -1; // one model for all files, as "single_function" chosen after a repeated fit leaves it
    }
    int16_t k = 0;
    // The boxes and status of a row from a parameter line.
    auto showRow = [&](int16_t row, const history::FitParameter& p) {
        if (TParValue.exists(row)) TParValue[row].Text(p.value);
        if (TParLL.exists(row)) TParLL[row].Text(p.low);
        if (TParHL.exists(row)) TParHL[row].Text(p.high);
        forms::quietly(CParStatus, row, [&](forms::ComboBox& c) { c.Text(p.status); });
        colourRow(row);
    };
    // Row k from a parameter line; the value of parameter n = k + 1 into the table.
    auto fillRow = [&](const history::FitParameter& p) {
        const int16_t n = static_cast<int16_t>(k + 1);
        showRow(k, p);
        g.sParStatus(n) = p.status;
        g.parr(n) = valText(p.value);
        g.parlim(n, 1) = valText(p.low);
        g.parlim(n, 2) = valText(p.high);
        g.ipa(n) = p.ipa;
        g.lpa(n) = p.lpa;
        if (p.ipa == 2) {
            g.linkpar(n) = p.linkpar;
            g.alink(n, 1) = p.alink1;
            g.alink(n, 2) = p.alink2;
        }
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 LRankPar.exists(k) ? &LRankPar[k] : nullptr, CParStatus.exists(k) ? &CParStatus[k] : nullptr,
                 LPar.exists(k) ? &LPar[k] : nullptr, TParValue.exists(k) ? &TParValue[k] : nullptr,
                 TParLL.exists(k) ? &TParLL[k] : nullptr, TParHL.exists(k) ? &TParHL[k] : nullptr})
            if (c) c->Visible(true);
    };

    for (int f = 1; f <= F; ++f) {
        const history::FileBlock& b = files[f - 1];
        g.ipic = static_cast<int16_t>((nf + 1) * (f - 1));
        g.npbck = static_cast<int16_t>(b.background.size());
        g.nptyp(g.ipic) = g.npbck;
        if (g.npbck > 0) CBackground_f(k, static_cast<int16_t>(k + g.npbck - 1));
        // Installing a later file's background rows blanks the first row: it keeps what it was read with.
        if (f > 1 && !first.background.empty()) showRow(0, first.background[0]);
        g.MP = static_cast<int16_t>(k + g.npbck);
        for (size_t p = 0; p < b.background.size(); ++p, ++k) {
            g.iparcode(g.ipic, static_cast<int>(p + 1)) = 9;
            fillRow(b.background[p]);
        }
        CInputFunc.Visible(true);
        CCnotC.Visible(true);
        Lfunc.Visible(true);
        if (b.tilt) {
            g.sTilt = generalDouble(*b.tilt);
            g.tilt = static_cast<float>(*b.tilt);
            TTilt.Text(g.sTilt);
        }
        g.nfunc = static_cast<int16_t>(nf);
        for (int j = 1; j <= nf; ++j) {
            const history::FitFunction& fn = b.functions[j - 1];
            const int16_t s = static_cast<int16_t>((nf + 1) * (f - 1) + j);
            const std::string fnLine = history::fitFunctionLine(fn);
            g.ipic = s;
            g.lstat = FitLoadFunc();
            if (CFuncName.exists(s)) CFuncName[s].Caption(fn.name);
            g.sFuncName(s) = fn.name;
            g.icetyp(s) = fn.icetyp;
            g.ityp(s) = fn.ityp;
            g.nptyp(s) = static_cast<int16_t>(fn.parameters.size());
            if (fn.idisp == 1 && s > 9)
                return refuseBlock(fn.line, fnLine,
                                   "A size distribution is only possible in functions 1 to 9.");
            if (s <= 12) g.idisp(s) = fn.idisp;
            forms::quietly(CheckDisp, s, [&](forms::CheckBox& c) { c.Value(fn.idisp); });
            g.sCofactor(s) = fn.cofactor;
            forms::quietly(Ccofactor, s, [&](forms::ComboBox& c) { c.Text(fn.cofactor); });
            g.sCnotC = fn.icetyp == 0 ? "centered" : "not_centered";
            if (g.idimfunc == 2 && (fn.ityp == 3 || fn.ityp == 4) && CheckDisp.exists(s))
                CheckDisp[s].Visible(false);
            const int16_t before = g.MP;
            if (prpaktf() != 0) return refuseBlock(fn.line, fnLine, "This model is not offered.");
            if (g.nptyp(s) != static_cast<int16_t>(fn.parameters.size()) || g.MP - before != g.nptyp(s))
                return refuseBlock(fn.line, fnLine, "Its parameter count is not the model's.");
            for (int p = 1; p <= g.nptyp(s); ++p, ++k) {
                const history::FitParameter& q = fn.parameters[p - 1];
                const int16_t n = static_cast<int16_t>(k + 1);
                // The recorded code names the row: a distribution width is named by its law, which the
                // layout does not know.
                const int16_t layoutCode = g.iparcode(s, p);
                const int16_t nameCode = q.code > 0 && q.code <= g.sParName.ubound() ? q.code : layoutCode;
                if (LPar.exists(k) && nameCode >= 0 && nameCode <= g.sParName.ubound())
                    LPar[k].Caption(g.sParName(nameCode));
                g.iparcode(s, p) = q.code;
                fillRow(q);
                if (q.ipa == 2) g.parr(n) = q.alink1 * g.parr(q.linkpar) + q.alink2;
                if (p == g.nptyp(s) && fn.idisp == 1) {
                    const float w = static_cast<float>(valText(q.value));
                    const bool knownLaw = q.code - 12 >= 1 && q.code - 12 <= 8;
                    g.ipospar(n) = 1;
                    // The law is the width's whatever its start: a width of 0 is the law's one-point row,
                    // which the fit or a typed value moves off. A width of 0 without a law's code stays
                    // without a law, as older records hold it.
                    if (w != 0 && !knownLaw)
                        return refuseBlock(fn.line, fnLine, "Its size-distribution law is unknown.");
                    if (knownLaw) {
                        g.ipdistrib(s) = w;
                        g.idistrib(s) = static_cast<int16_t>(q.code - 12);
                        g.idispar(n, 1) = s;
                        g.idispar(n, 2) = g.idistrib(s);
                        g.istat = distribWeights(s);
                    }
                }
            }
        }
    }
    CCnotC.Caption(g.sCnotC);
    Fit_functions.Visible(g.MP > 0);
    offerProposal();
    return 0;
}

int16_t FFit::formLoad_f() {
    const bool reading = readingMode() && g.fitReader != nullptr;
    int16_t status = 0;
    TTilt.Text(g.sTilt);
    // A set-up read back keeps the symmetry it was fitted with: the model is the one recorded.
    ComboSymmetry.Text(reading ? g.sSymmetry : std::string("none"));
    // Outside the reading modes the model on the form stays whole (a re-run after a change of data keeps
    // fitting it); only an empty form starts with the function controls hidden.
    if (reading || g.MP == 0) {
        hideModelControls();
        if (reading) g.nfunc = g.nfuncx = g.ipic = 0;
    }
    if (reading) {
        history::ReplayReader& in = *g.fitReader;
        g.fitReader = nullptr;
        history::FitReadError error;
        const auto files = history::readFileBlocks(in, &error);
        // The installer leaves the slots' header lines to this reader while the replay mode is on.
        status = files ? installFitBlock(*files) : refuseBlock(error.line, error.text, error.why);
        g.iOldProcess = 0;
        if (status != 0) return status;
    }

    // The tilt row from the tilt box, the centre rows from the centre-fit choice, each on its own; both
    // follow a model (an empty table has no row for them).
    const std::string tiltText = trimmed(TTilt.Text());
    if (tiltText.empty()) {
        TTilt.Text("0.");
        g.itilt = 0;
    } else if (g.MP > 0 && tiltText != "0." && valText(tiltText) != 0) {
        if (g.itilt == 0) g.itilt = -1;
        g.istat = TTiltCe_f();
    }
    if (g.MP > 0 && g.sCentreFit == "yes") {
        if (g.icentrefit == 0) g.icentrefit = -1;
        g.istat = TTiltCe_f();
    }
    followDataDimension();
    // Symmetry entries for the fit type, keeping the chosen one.
    if (g.sFitType != "1_dimension" && g.idimfunc != 1) {
        setListEntry(ComboSymmetry, 0, "none");
        setListEntry(ComboSymmetry, 1, "versus_X_axis");
        setListEntry(ComboSymmetry, 2, "versus_Y_axis");
        setListEntry(ComboSymmetry, 3, "versus_Centre");
    } else {
        setListEntry(ComboSymmetry, 0, "none");
        if (g.imask == 4) {
            setListEntry(ComboSymmetry, 1, "add_180°");
            setListEntry(ComboSymmetry, 2, " ");
            setListEntry(ComboSymmetry, 3, " ");
        }
    }
    if (reading) g.ipic = g.nfunc;
    if (g.nptyp(1) < 2) FAction.Visible(false);
    return status;
}

// ---- "Input last functions + parameters"

void FFit::CInputPar_Click() {
    CInputPar_f(); // istat tells whether a step failed
}

int16_t FFit::CInputPar_f() {
    g.iInputPar = 1;
    textio::TextReader file;
    int32_t count = 0;
    history::ReplayReader in(file, count);
    if (const std::string fault = setUpFileFault(file); !fault.empty()) {
        refuseSetUpFile(fault);
    } else if (const auto keyword = in.item(); !keyword) {
        refuseSetUpFile("is empty");
    } else if (const auto k = history::keywordOf(*keyword);
               k != history::Keyword::Fit && k != history::Keyword::FitRepeated) {
        refuseSetUpFile("does not start with the line FIT: line 1 is " + quotedExcerpt(*keyword));
    } else {
        g.fitReader = &in;
        if (readFitContext() != 0 || formLoad_f() != 0) g.istat = 1;
    }
    g.fitReader = nullptr;
    showFitActions();
    g.iInputPar = 0;
    return 0;
}
