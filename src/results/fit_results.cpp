// The results panel: banner, context list, khi2 block, parameter table with errors, and the end values
// sent back to the fit form as the next start values.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/parameter_table.h"
#include "masking/fhole.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "results/error_estimates.h"
#include "results/real_space.h"
#include "results/result_units.h"
#include "results/results_layout.h"
#include "results/results_text.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kContextLabels = 13;
constexpr int kMaxRows = 43;
constexpr int32_t kFunctionColour = forms::RGB(38, 196, 236);

// Sets element i of a row array without its handlers: the fit form's boxes record and check what is
// typed into them, and the panel's texts are no typing.
FFit* fitForm() {
    return forms::isLoaded<FFit>() ? &forms::form<FFit>() : nullptr;
}

template <class Array> std::string captionOf(Array& a, int i) {
    return a.exists(i) ? a[i].Caption() : std::string();
}

double rounded(double v, int places) {
    const double f = std::pow(10.0, places);
    return std::nearbyint(v * f) / f;
}

void logValues(const std::string& head) {
    std::string line = head;
    for (int i = 1; i <= std::min<int>(g.MP, kMaxRows); ++i) line += plainText(rounded(g.parr(i), 3)) + "  ";
    logLine(line);
}

// The data-treatment choices in force, in the panel's order.
std::vector<std::string> contextItems() {
    std::vector<std::string> items{"Filter: " + g.filterText};
    int elements = 0;
    if (g.imask >= 1 && g.imask <= 4)
        elements = 1;
    else if (g.imask == 5)
        elements = 2;
    else if (g.imask == 6)
        elements = g.nelem;
    elements = std::clamp(elements, 0, static_cast<int>(g.coordText.ubound() + 1) / 4);
    for (int e = 0; e < elements; ++e) {
        std::string text = " ";
        for (int c = 0; c < 4; ++c) text += " " + g.coordText(4 * e + c);
        items.push_back(text);
    }
    const auto hole = [](int h, int v) { return g.holeTab((h - 1) + (v - 1) * 10); };
    // Only the holes made: neither an empty slot nor the one still waiting for its points; and only while
    // they are applied to the maps in force (a correction of the maps, at a new input, gives their cells
    // back, and the series is applied again with its next hole).
    const bool inProgress = g.holeInProgress == 1;
    const int holes = g.holesMaps == g.mapsCorrected ? std::min<int>(g.isha, 10) : 0;
    for (int h = 1; h <= holes; ++h) {
        if (hole(h, 1) == 0 || (inProgress && h == g.isha)) continue;
        const std::string shape = holeShapeName(hole(h, 1));
        // The shape of a hole in progress is the one it will be recorded with.
        if (!inProgress) g.holeShape = shape;
        items.push_back("hole: " + shape);
        std::string values;
        for (int v = 2; v <= 5; ++v) values += plainText(hole(h, v)) + " ";
        items.push_back(values);
    }
    const int slot = g.Nbc + 1;
    const float total = slot >= g.totMask.lbound() && slot <= g.totMask.ubound() ? g.totMask(slot) : 0;
    items.push_back("Total = " + plainText(total));
    if (!g.symText.empty() && g.symText != "none") items.push_back("symmetry: " + g.symText);
    if (g.nnormt == 1) items.push_back("cell by cell calibration");
    if (g.nnormt == 2) items.push_back("line column calibration");
    if (g.ismooth == 1)
        items.push_back(g.tsmooth != 0 ? "smoothing < " + plainText(g.tsmooth) : "no smoothing");
    if (g.qext == "ON") items.push_back("Q extension ON");
    if (g.subpix == "ON") items.push_back("sub-pixels ON");
    if (g.sRobustFit == "Huber" || g.sRobustFit == "bisquare") items.push_back("Robust fit " + g.sRobustFit);
    if (g.ikresol > 0) items.push_back("k_resolution = " + plainText(g.kresol) + "%");
    if (g.iaresol >= 1) items.push_back("angular_resol = " + plainText(g.aresol) + "\u00b0");
    // Two labels: "2 points left out:" over "I = 0 and error 0" (one label wrapped over the next).
    if (const std::optional<errest::PointsLeftOut> left = errest::pointsLeftOut("I =")) {
        items.push_back(left->points + " left out:");
        items.push_back(left->kind);
    }
    return items;
}

// Per parameter, what the error column needs beyond shownEnd/shownExp: the name code of a function
// parameter (0 for the other rows) and the factor of its scaling.
struct RowScale {
    std::array<int16_t, kMaxRows + 1> code{};
    std::array<double, kMaxRows + 1> factor{};
    RowScale() { factor.fill(1); }
};

} // namespace

void Form3::noParameterTable() {
    g.istat = UnLoadFitresults();
    g.npicsa = 0;
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &LRstartVal[0], &LRendVal[0], &LRerrVal[0], &LRstartVal[1], &LRendVal[1], &LRerrVal[1],
             &LRFuncname[0], &LRFuncCofactor[0], &LRpar[0], &TRvaluei[0], &LRvaluef[0], &LRvaluer[0],
             &Real_space})
        c->Visible(false);
    for (forms::Label* l : {&LRpar[0], &LRvaluef[0], &LRvaluer[0]}) l->Caption("");
    TRvaluei[0].Text("");
}

int16_t Form3::Fitresults() {
    logValues("parameters a) in Fitresults  imask=" + plainText(g.imask) + "  MP=" + plainText(g.MP) + "  ");

    // The banner.
    std::string banner = "VRAQ  " + versionCaption() + "  " + timeStamp();
    if (!g.processName.empty()) banner += "   process=" + g.processName;
    Lbanner.Caption(banner);

    FitresultsInit();
    FFit* fit = fitForm();
    const int fonth = g.fonth_normal;
    bool tableBuilt = false, sketch = false;
    RowScale scale;

    if (g.imask != 0) {
        // The unit button above the context list.
        forms::Label& first = LMasktype[0];
        CResultsUnit.Move(first.Left(), g.itopfunc, first.Width(), 1.2 * g.iheightrow);
        CResultsUnit.Caption(units::buttonCaption(g.ResultsUnit));
        CResultsUnit.Visible(true);
        first.Move(first.Left(), g.itopfunc + g.ipitchrow, first.Width(), g.iheightrow);
        const std::vector<std::string> items = contextItems();
        if (static_cast<int>(items.size()) > kContextLabels)
            forms::MsgBox("The number of infos is too large to be fully displayed");
        const int used = std::min<int>(static_cast<int>(items.size()), kContextLabels);
        for (int i = 0; i < used && LMasktype.exists(i); ++i) {
            forms::Label& l = LMasktype[i];
            if (i > 0)
                l.Move(first.Left(), LMasktype[i - 1].Top() + g.ipitchrow, first.Width(), first.Height());
            l.Caption(items[static_cast<size_t>(i)]);
            l.FontName("Arial");
            l.FontSize(fonth);
            l.Visible(true);
        }
    }

    // The fit's figures are shown over the data it was fitted to, and no others.
    const bool fitOfData = fitOfDataInForce();
    if (g.imask != 0 && fitOfData) {
        // The khi2 block.
        forms::Label& head = Lkhi2[0];
        const double height = LMasktype[0].Height();
        const double khi2Top = g.itopfunc; // the table moves the running top on
        head.Move(head.Left(), khi2Top, head.Width(), height);
        head.Caption(fit ? fit->ComboFitType.Text() : g.sFitType);
        Lkhi2[1].Caption("cycles: " + plainText(g.lc) + "  pre=" + plainText(rounded(g.pre, 3)));
        int last = 1;
        const std::string status = resultslayout::statusCaption();
        if (!status.empty()) {
            // A status longer than its room even in the widest column reads up to where it is cut; the whole
            // is its tooltip, as in the message and final_matrix.txt.
            forms::Label& eval = Lkhi2[2];
            eval.FontName("Arial");
            eval.FontSize(fonth);
            const std::string shown =
                resultslayout::fittedStatus(eval, status, resultslayout::statusRoom(*this));
            eval.Caption(shown);
            eval.ToolTipText(shown == status ? "" : status);
            last = 2;
        }
        // The sums in single precision, as far as the singles reach (a point of an error of 1E-30 takes the
        // khi2 near 1E+58).
        const auto sum = [](double a, double b) {
            const auto single = static_cast<float>(static_cast<float>(a) + static_cast<float>(b));
            return std::isfinite(single) ? static_cast<double>(single) : a + b;
        };
        g.khi2Text = rtext::khi2Field(sum(g.agopm, g.agopp));
        Lkhi2[3].Caption("                 khi2        R%");
        Lkhi2[4].Caption("Total  " + g.khi2Text + " " + rtext::ratioField(sum(g.Ragopm, g.Ragopp)));
        Lkhi2[5].Caption("    +     " + rtext::khi2Field(g.agopp) + " " + rtext::ratioField(g.Ragopp));
        Lkhi2[6].Caption("     -     " + rtext::khi2Field(g.agopm) + " " + rtext::ratioField(g.Ragopm));
        // The parameter table.
        g.npicsb = static_cast<int16_t>(g.nfunc * g.ndlu);
        if (g.npicsb >= g.npicsa) LoadFitresults();
        tableBuilt = true;
        const std::string unit = g.ResultsUnit;
        const int rows = std::min<int>(g.MP, kMaxRows);
        const auto setRow = [&](int k, const std::string& name, const std::string& start,
                                const std::string& end) {
            if (LRpar.exists(k)) LRpar[k].Caption(name);
            if (TRvaluei.exists(k)) TRvaluei[k].Text(start);
            if (LRvaluef.exists(k)) LRvaluef[k].Caption(end);
            if (LRvaluer.exists(k)) LRvaluer[k].Caption(" ");
            logLine("parameter " + plainText(k + 1) + "  " + name + "  " + start + "  " + end + "  " + " ");
        };
        logLine("parameters b) in Fitresults   npicsa=" + plainText(g.npicsa) +
                " npicsb=" + plainText(g.npicsb) + " iparm=" + plainText(g.iparm));
        const int blocks = g.iparm == 1 ? std::max<int>(g.ndlu, 1) : 1;
        int k = -1, kpics = -1;
        for (int b = 1; b <= blocks && k + 1 < rows; ++b) {
            for (int r = 1; r <= g.npbck && k + 1 < rows; ++r) {
                ++k;
                if (r == 1) ++kpics;
                const int p = k + 1;
                const rtext::Scaled sc = rtext::scaleBackground(static_cast<float>(g.parr0(p)),
                                                                static_cast<float>(g.parr(p)), r == 1);
                setRow(k, fit ? captionOf(fit->LPar, r == 1 ? 0 : k) : "", sc.start, sc.end);
                // No exponent but on a background too large for its column, whose error is then scaled alike.
                g.shownEnd(p) = static_cast<float>(g.parr(p) * sc.factor);
                g.shownExp(p) = sc.exponent;
                scale.factor[static_cast<size_t>(p)] = sc.factor;
            }
            for (int f = 1; f <= g.nfunc && k + 1 < rows; ++f) {
                ++kpics;
                if (kpics > g.resFuncName.ubound()) break;
                const std::string name = fit ? captionOf(fit->CFuncName, kpics) : g.sFuncName(kpics);
                if (LRFuncname.exists(kpics)) {
                    LRFuncname[kpics].Caption(name);
                    LRFuncname[kpics].BackColor(kFunctionColour);
                }
                g.resFuncName(kpics) = name;
                g.sFuncName(kpics) = name;
                if (realspace::sketched(name)) sketch = true;
                logLine("FITRESULTS  kpics=" + plainText(kpics) + " LRFuncname(kpics)=" + name);
                for (int j = 1; j <= std::min<int>(g.nptyp(kpics), 30) && k + 1 < rows; ++j) {
                    ++k;
                    const int p = k + 1;
                    const int16_t code = g.iparcode(kpics, j);
                    float s = static_cast<float>(g.parr0(p)), e = static_cast<float>(g.parr(p));
                    int16_t places = 3;
                    if (code > 0 && units::convertsCode(code)) {
                        s = units::toShown(s, code, unit);
                        e = units::toShown(e, code, unit);
                        places = units::firstPlaces(unit);
                    }
                    const rtext::Scaled sc =
                        j == 1 ? rtext::scaleFirst(s, e, places) : rtext::scaleOther(s, e);
                    setRow(k, fit ? captionOf(fit->LPar, k) : "", sc.start, sc.end);
                    g.shownEnd(p) = sc.shownEnd;
                    g.shownExp(p) = sc.exponent;
                    scale.code[static_cast<size_t>(p)] = code;
                    scale.factor[static_cast<size_t>(p)] = sc.factor;
                }
            }
            logLine("FITRESULTS  npicsc=" + plainText(blocks) + " kpics=" + plainText(kpics) +
                    " nptyp(kpics)=" + plainText(kpics >= 0 && kpics <= 50 ? g.nptyp(kpics) : 0));
        }
        // The tilt row and the centre rows close the table; the layout has placed them.
        const int centre = g.icentrefit > 0 ? (g.imask > 2 ? 2 * g.icentrefit : g.icentrefit) : 0;
        const int firstExtra = g.itilt == 1 ? rows - centre : rows - centre + 1;
        for (int p = std::max(firstExtra, 1); p <= rows; ++p) {
            if (p <= k + 1) continue; // a row the blocks filled
            const int kk = p - 1;
            const std::string start = plainText(rounded(g.parr0(p), 2)),
                              end = plainText(rounded(g.parr(p), 2));
            if (TRvaluei.exists(kk)) TRvaluei[kk].Text(start);
            if (LRvaluef.exists(kk)) LRvaluef[kk].Caption(end);
            if (LRvaluer.exists(kk)) LRvaluer[kk].Caption(" ");
            g.shownEnd(p) = static_cast<float>(g.parr(p));
            g.shownExp(p).clear();
        }
        // Colours by status, fonts.
        for (int r = 0; r < rows; ++r) {
            const int16_t status = g.ipa(r + 1);
            const int32_t colour = status == 0   ? forms::RGB(255, 255, 0)
                                   : status == 1 ? forms::RGB(255, 255, 255)
                                                 : g.colLinked;
            const auto paint = [&](auto& a, bool shown = true) {
                if (!a.exists(r)) return;
                if (status >= 0 && status <= 2) a[r].BackColor(colour);
                a[r].FontSize(fonth);
                a[r].Visible(shown);
            };
            paint(LRpar, r > g.rowNameShared.ubound() || g.rowNameShared(r) == 0);
            paint(TRvaluei);
            paint(LRvaluef);
            paint(LRvaluer);
        }
        for (int s = 0; s <= std::max(kpics, static_cast<int>(g.nfunc)); ++s) {
            if (LRFuncname.exists(s)) {
                LRFuncname[s].FontSize(fonth);
                LRFuncname[s].BackColor(kFunctionColour);
            }
            if (LRFuncCofactor.exists(s)) LRFuncCofactor[s].FontSize(fonth);
        }
        // The khi2 block beside the table as it now stands. A status wider than its column takes the
        // lines it needs below it, and the khi2 table then starts under them.
        int below = 2; // lines from the status (or the cycles) to the khi2 table
        for (int j = 0; j <= 6; ++j) {
            forms::Label& l = Lkhi2[j];
            double top = khi2Top + j * g.ipitchrow;
            if (j >= 3) top = khi2Top + last * g.ipitchrow + (below + j - 3) * g.ipitchrow;
            // A two-line status takes the free line below it.
            const double h = j == 2 && status.find('\n') != std::string::npos ? height + g.ipitchrow : height;
            l.Move(head.Left(), top, head.Width(), h);
            l.FontSize(fonth);
            l.FontName("Arial");
            l.Visible(j != 2 || last == 2);
            if (j == 2 && last == 2 && g.ipitchrow > 0) {
                const double shown = l.shownRect().height() * forms::twipsPerPixelY();
                below = std::max(below, static_cast<int>(std::ceil(shown / g.ipitchrow)));
            }
        }
        logValues("parameters b) in Fitresults  imask=" + plainText(g.imask) + "  MP=" + plainText(g.MP) +
                  "  ");
    } else if (!fitOfData) {
        noParameterTable();
    }

    // Error estimates and the report, then the error column.
    logLine("In fitresults   ecar=" + plainText(g.ecar) + "  FO=" + plainText(g.FO) +
            "  valKhi2=" + plainText(g.valKhi2));
    reportErrors();
    const std::string unit = g.ResultsUnit;
    for (int i = 1; i <= std::min<int>(g.m, kMaxRows); ++i) {
        const int p = g.lpa(i);
        if (p < 1 || p > kMaxRows) continue;
        const bool known = g.errorsUnavailable == 0 && g.parErrorSet(p) == 1;
        if (known && std::fabs(g.parr(p)) > 1e-7) g.relErr(p) = static_cast<float>(g.parError(p) / g.parr(p));
        if (!tableBuilt || !LRvaluer.exists(p - 1)) continue;
        std::string text = " ";
        if (g.boundHeld(p) != 0) text = "at bound"; // held there: no error of a free parameter
        if (known) {
            const int16_t code = scale.code[static_cast<size_t>(p)];
            double error = g.parError(p);
            if (code > 0 && units::convertsCode(code))
                error =
                    units::shownError(static_cast<float>(g.parr(p)), static_cast<float>(error), code, unit);
            text = units::errorText(error * scale.factor[static_cast<size_t>(p)], g.shownExp(p));
        }
        LRvaluer[p - 1].Caption(text);
    }

    // The end values go back to the fit form as the next start values, with limits a factor 3 around: to
    // the rows of the model they belong to, not over the starts typed for another.
    if (fit && g.rowsOfTable) {
        for (int i = 1; i <= std::min<int>(g.MP, kMaxRows); ++i) {
            const int r = i - 1;
            const rtext::Feedback fb = rtext::feedback(g.parr(i), i == 1);
            forms::quietly(fit->TParValue, r, [&](forms::TextBox& t) { t.Text(fb.value); });
            forms::quietly(fit->TParLL, r, [&](forms::TextBox& t) { t.Text(fb.low); });
            forms::quietly(fit->TParHL, r, [&](forms::TextBox& t) { t.Text(fb.high); });
        }
    }
    g.ilayer = 1;
    // Another graph shown may be the one a model still to be put will run over.
    if (fit) fit->showFitUnit();
    logValues("parameters c) in Fitresults  imask=" + plainText(g.imask) + "  MP=" + plainText(g.MP) + "  ");
    logLine(" ");
    logLine("End of fitresults, before RS");

    if (sketch) fitresultsRS();
    return 0;
}
