#include "fit_setup/fit_form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "fit_setup/parameter_table.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int32_t kFunctionColour = forms::RGB(116, 208, 241);
constexpr int16_t kLastRow = 42; // row r shows parameter r + 1, at most 43

// A control that may not be made here: the routine reports it and stops.
struct NotAllowed : std::runtime_error {
    NotAllowed() : std::runtime_error("not allowed") {}
};

void refuse(const char* routine) {
    g.istat = 1;
    forms::MsgBox(std::string("Action in   ") + routine + "   not alloweded in this context");
}

// Row of the first parameter of slot `slot` (slot 0 the background).
int16_t firstRow(int16_t slot) {
    if (slot <= 0) return 0;
    int first = g.npbck;
    for (int i = 1; i < slot && i <= g.nptyp.ubound(); ++i) first += g.nptyp(i);
    return static_cast<int16_t>(first);
}

// The name of the parameter at `position` of slot `slot`; none for a place outside the code table.
std::optional<std::string> codeName(int16_t slot, int position) {
    if (slot < g.iparcode.lbound(1) || slot > g.iparcode.ubound(1) || position < g.iparcode.lbound(2) ||
        position > g.iparcode.ubound(2))
        return std::nullopt;
    const int16_t code = g.iparcode(slot, position);
    return code >= g.sParName.lbound() && code <= g.sParName.ubound() ? g.sParName(code) : "";
}

// The name of row r while slot ipic is laid out; none when the row keeps the name it has.
std::optional<std::string> rowName(int16_t r) {
    std::optional<std::string> name;
    const int16_t first = firstRow(g.ipic);
    if (g.ipic > 0 && r >= first) name = codeName(g.ipic, r - first + 1);
    if (r >= first) {
        const PseudoRows p = pseudoRows();
        const int centreRow = g.MP - p.centre;
        if (p.tilt > 0 && r >= centreRow - p.tilt && r < centreRow)
            if (auto n = codeName(static_cast<int16_t>(g.nfunc + 1), r - (centreRow - p.tilt) + 1)) name = n;
        if (p.centre > 0 && r >= centreRow && r < g.MP)
            if (auto n = codeName(g.nfuncx, r - centreRow + 1)) name = n;
    }
    return name;
}

// Removes the results-panel elements of row r where they were made.
void unloadResultRow(int16_t r) {
    if (r < g.LoadedPar.lbound() || r > g.LoadedPar.ubound()) return;
    if (g.LoadedPar(r) == 1 && forms::isLoaded<Form3>()) {
        Form3& f = forms::form<Form3>();
        f.LRpar.Unload(r);
        f.TRvaluei.Unload(r);
        f.LRvaluef.Unload(r);
        f.LRvaluer.Unload(r);
    }
    g.LoadedPar(r) = 0;
}

void unloadResultSlot(int16_t s) {
    if (s < g.LoadedFunc.lbound() || s > g.LoadedFunc.ubound()) return;
    if (g.LoadedFunc(s) == 1 && forms::isLoaded<Form3>()) {
        // The cofactor label goes with its function's name, or it stays on screen alone.
        Form3& f = forms::form<Form3>();
        f.LRFuncname.Unload(s);
        f.LRFuncCofactor.Unload(s);
    }
    g.LoadedFunc(s) = 0;
}

// Row `to` takes the contents of row `from` (status, positivity, name, value and limits), and so does its
// results-table row where the one of `from` was made.
void copyRow(FFit& f, int16_t to, int16_t from) {
    if (!f.CParStatus.exists(to) || !f.CParStatus.exists(from)) return;
    f.CParStatus[to].Text(f.CParStatus[from].Text());
    f.CparstatusP[to].Caption(f.CparstatusP[from].Caption());
    f.LPar[to].Caption(f.LPar[from].Caption());
    f.TParValue[to].Text(f.TParValue[from].Text());
    f.TParLL[to].Text(f.TParLL[from].Text());
    f.TParHL[to].Text(f.TParHL[from].Text());
    f.colourRow(to);
    if (!forms::isLoaded<Form3>() || to > g.LoadedPar.ubound() || from > g.LoadedPar.ubound() ||
        g.LoadedPar(from) != 1)
        return;
    Form3& w = forms::form<Form3>();
    if (g.LoadedPar(to) != 1) {
        w.LRpar.Load(to);
        w.TRvaluei.Load(to);
        w.LRvaluef.Load(to);
        w.LRvaluer.Load(to);
        g.LoadedPar(to) = 1;
    }
    w.LRpar[to].Caption(w.LRpar[from].Caption());
    w.LRvaluef[to].Caption(w.LRvaluef[from].Caption());
    w.LRvaluer[to].Caption(w.LRvaluer[from].Caption());
    w.TRvaluei[to].Text(w.TRvaluei[from].Text());
}

// The rows no longer hold the model the parameter table was built from: a row made starts from the value
// typed in it, and no end value goes back to the rows until the next set-up builds the table again.
void rowsChanged() {
    g.rowsOfTable = false;
}

} // namespace

int16_t FFit::FitLoadFunc() {
    try {
        if (g.ipic < 0 || g.ipic > g.nptyp.ubound() || (g.ipic > 0 && CFuncName.exists(g.ipic)))
            throw NotAllowed();
        g.ytopnext += g.dyrow;
        if (g.ipic > 0) {
            Cbckgm.Visible(false);
            CFuncName.Load(g.ipic);
            CheckDisp.Load(g.ipic);
            Ccofactor.Load(g.ipic);
            CheckDisp[g.ipic].Value(0);
            // The power laws have no size distribution.
            const int16_t model = g.ipic <= g.ityp.ubound() ? g.ityp(g.ipic) : 0;
            CheckDisp[g.ipic].Visible(!(g.idimfunc == 2 && (model == 3 || model == 4)));
            Ccofactor[g.ipic].Visible(true);
            CFuncName[g.ipic].BackColor(kFunctionColour);
        }
        const double top = g.ytopnext;
        Cbckgm.Move(g.wopt + 2 * g.xleft, top, g.wopt, g.hrow);
        CFuncName[g.ipic].Move(g.xleft, top, g.wopt, g.hrow);
        CFuncName[g.ipic].Visible(true);
        CheckDisp[g.ipic].Move(CFuncName[g.ipic].Left() + 6 * (g.dxgap + g.wtext), top, g.wrank, g.hrow);
        forms::ComboBox& cofactor = Ccofactor[g.ipic];
        cofactor.Top(top);
        cofactor.Left(CheckDisp[g.ipic].Left() + g.wrank + 100);
        cofactor.Width(g.wtext);
        cofactor.Clear();
        for (const char* item : {"1", "sin", "cos", "corr_hole"}) cofactor.AddItem(item);
        cofactor.Text("1");
    } catch (const std::exception&) {
        refuse("FitLoadFunc");
    }
    return 0;
}

int16_t FFit::FitLoadFuncPar(int16_t mp1, int16_t mp2) {
    rowsChanged();
    try {
        for (int16_t r = mp1; r <= mp2; ++r) {
            if (r < 0 || r > kLastRow || (r > 0 && LRankPar.exists(r))) throw NotAllowed();
            if (r > 0) {
                LRankPar.Load(r);
                CParStatus.Load(r);
                CparstatusP.Load(r);
                LPar.Load(r);
                TParValue.Load(r);
                TParLL.Load(r);
                TParHL.Load(r);
            }
            LRankPar[r].Visible(true);
            CParStatus[r].Visible(true);
            CparstatusP[r].Visible(true);
            LPar[r].Visible(true);
            TParValue[r].Visible(true);
            TParLL[r].Visible(true);
            TParHL[r].Visible(true);
            forms::ComboBox& status = CParStatus[r];
            const std::string text = status.Text();
            status.Clear();
            for (const char* item : {"fitted", "fixed", "linked"}) status.AddItem(item);
            status.Text(text);
        }
    } catch (const std::exception&) {
        refuse("FitLoadFuncPar");
    }
    return 0;
}

int16_t FFit::FFitWindows_f(int16_t ki, int16_t kf) {
    g.ytop = g.ytopnext;
    for (int16_t r = ki; r <= kf; ++r) {
        if (r < 0 || r > kLastRow || !LRankPar.exists(r)) continue;
        g.ytop += g.dyrow;
        const double top = g.ytop;
        const bool reset = g.idispstate < 2;

        LRankPar[r].Move(g.xleft, top, g.wrank, g.hrow);
        LRankPar[r].Caption(std::to_string(r + 1));
        forms::ComboBox& status = CParStatus[r];
        status.Top(top);
        status.Left(LRankPar[r].Left() + LRankPar[r].Width() + 3 * g.dxgap);
        status.Width(g.wstatus);
        if (reset) status.Text(status.List(0));
        forms::CommandButton& positive = CparstatusP[r];
        positive.Move(status.Left() + status.Width() + g.dxgap, top, g.wstatus / 3.0, status.Height());
        // Rows laid out again with their contents kept keep their own positivity switch.
        if (reset || positive.Caption() == ">0") {
            positive.Caption(">0");
            g.ipospar(r + 1) = 1;
        } else {
            g.ipospar(r + 1) = 0;
        }
        LPar[r].Move(positive.Left() + positive.Width() + g.dxgap, top, g.wtext, g.hrow);
        if (const auto name = rowName(r)) LPar[r].Caption(*name);
        forms::Control* previous = &LPar[r];
        for (forms::TextBox* box : {&TParValue[r], &TParLL[r], &TParHL[r]}) {
            box->Move(previous->Left() + previous->Width() + g.dxgap, top, g.wtext, g.hrow);
            previous = box;
        }

        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &LRankPar[r], &status, &positive, &LPar[r], &TParValue[r], &TParLL[r], &TParHL[r]})
            c->Visible(true);
        if (reset) {
            TParValue[r].Text("0.");
            TParLL[r].Text("0.");
            TParHL[r].Text("0.");
        }
        colourRow(r);
    }
    g.ytopnext = static_cast<float>(g.ytop);
    return 0;
}

void FFit::colourRow(int16_t r) {
    if (!CParStatus.exists(r)) return;
    const std::string status = CParStatus[r].Text();
    int32_t colour;
    if (status == "fixed")
        colour = forms::RGB(255, 255, 0);
    else if (status == "fitted")
        colour = forms::RGB(255, 255, 255);
    else if (status == "linked")
        colour = forms::RGB(246, 126, 126);
    else
        return;
    LPar[r].BackColor(colour);
    TParValue[r].BackColor(colour);
    TParLL[r].BackColor(colour);
    TParHL[r].BackColor(colour);
}

int16_t FFit::FitUnLoadAll() {
    rowsChanged();
    // Every header line and row made at run time goes, those of repeated copies included.
    FitUnLoadFunc(1, static_cast<int16_t>(std::max<int>(CFuncName.UBound(), g.LoadedFunc.ubound())));
    g.nfunc = 0;
    for (int r = LRankPar.UBound(); r >= 1; --r) {
        LRankPar.Unload(r);
        CParStatus.Unload(r);
        CparstatusP.Unload(r);
        LPar.Unload(r);
        TParValue.Unload(r);
        TParLL.Unload(r);
        TParHL.Unload(r);
    }
    for (int16_t r = 1; r <= g.LoadedPar.ubound(); ++r) unloadResultRow(r);
    g.MP = 0;
    // No slot is current, and the tilt and centre rows have gone with the rest.
    g.ipic = 0;
    g.itilt = 0;
    g.icentrefit = 0;
    g.nfuncx = 0;
    // The table is empty: the next header line goes below the headings again.
    g.ytopnext = 500;
    offerProposal();
    return 0;
}

int16_t FFit::FitUnLoadFunc(int16_t first, int16_t last) {
    for (int16_t s = std::max<int16_t>(first, 1); s <= last; ++s) {
        CFuncName.Unload(s);
        CheckDisp.Unload(s);
        Ccofactor.Unload(s);
        unloadResultSlot(s);
    }
    return 0;
}

int16_t FFit::FitUnLoadFuncPar(int16_t mp1, int16_t mp2) {
    for (int16_t r = std::max<int16_t>(mp1, 1); r <= mp2; ++r) {
        LRankPar.Unload(r);
        CParStatus.Unload(r);
        CparstatusP.Unload(r);
        LPar.Unload(r);
        TParValue.Unload(r);
        TParLL.Unload(r);
        TParHL.Unload(r);
        unloadResultRow(r);
    }
    return 0;
}

int16_t FFit::changeUnloadFuncPar(int16_t mp1, int16_t mp3) {
    if (mp3 <= 0) return 0;
    const int16_t rowsLeft = g.MP;
    const PseudoRows pseudo = pseudoRows();
    // Rows follow the removed ones (later functions, or the tilt and centre rows): move their contents
    // up and lay the lines out again from mp1 on.
    if (mp1 < rowsLeft && CParStatus.exists(mp1)) {
        for (int16_t i = mp1; i < rowsLeft; ++i) copyRow(*this, i, static_cast<int16_t>(i + mp3));
        const int16_t keep = g.idispstate;
        g.idispstate = 2;
        g.ytopnext = static_cast<float>(CParStatus[mp1].Top() - g.dyrow);
        int16_t lastSlot = g.nupic;
        const int16_t slotEnd = static_cast<int16_t>(firstRow(g.nupic) + g.nptyp(g.nupic) - 1);
        if (mp1 <= slotEnd) {
            g.ipic = g.nupic;
            FFitWindows_f(mp1, slotEnd);
        }
        for (int16_t s = static_cast<int16_t>(g.nupic + 1); s <= g.nfunc; ++s) {
            g.ytopnext += g.dyrow;
            if (CFuncName.exists(s)) {
                CFuncName[s].Top(g.ytopnext);
                CheckDisp[s].Top(g.ytopnext);
                Ccofactor[s].Top(g.ytopnext);
            }
            g.ipic = s;
            lastSlot = s;
            const int16_t first = firstRow(s);
            FFitWindows_f(first, static_cast<int16_t>(first + g.nptyp(s) - 1));
        }
        if (pseudo.count() > 0) layOutPseudoRows();
        g.ipic = lastSlot;
        g.idispstate = keep;
    }
    g.lstat = FitUnLoadFuncPar(rowsLeft, static_cast<int16_t>(rowsLeft + mp3 - 1));
    g.idispstate = 0;
    return 0;
}

void FFit::moveRowsDown(int16_t at, int16_t count) {
    for (int16_t j = static_cast<int16_t>(g.MP - 1); j >= at + count; --j)
        copyRow(*this, j, static_cast<int16_t>(j - count));
}

void FFit::layOutPseudoRows() {
    const PseudoRows pseudo = pseudoRows();
    if (pseudo.count() == 0) return;
    const int16_t keepSlot = g.ipic, keepState = g.idispstate;
    g.ipic = 0;
    g.idispstate = 2; // their statuses and values stay
    g.ytopnext += g.dyrow;
    FFitWindows_f(static_cast<int16_t>(g.MP - pseudo.count()), static_cast<int16_t>(g.MP - 1));
    g.ytopnext -= 2 * g.dyrow;
    g.ipic = keepSlot;
    g.idispstate = keepState;
}
