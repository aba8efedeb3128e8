#include <cmath>
#include <string>

#include "fit/model_entry.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"

namespace {

// The slot a refused model was to fill goes back to empty, and a slot that was just added is given
// back, so that no model number without rows stays in the table. A slot that already held a model keeps
// it (its rows still stand).
void clearRefusedSlot(int16_t slot, bool hadModel) {
    if (hadModel) return;
    if (slot == g.nfunc) {
        g.nfunc = static_cast<int16_t>(g.nfunc - 1);
        g.ipic = g.nfunc;
    }
    if (slot < 1 || slot > g.ityp.ubound()) return;
    g.ityp(slot) = 0;
    g.nptyp(slot) = 0;
    g.icetyp(slot) = 0;
    for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k) g.iparcode(slot, k) = 0;
}

int16_t refuse(int16_t slot, bool hadModel, const std::string& message) {
    forms::MsgBox(message);
    clearRefusedSlot(slot, hadModel);
    return 2;
}

bool hasDispersionBox(int16_t slot) {
    return slot >= g.idisp.lbound() && slot <= g.idisp.ubound() && g.idisp(slot) == 1;
}

} // namespace

int16_t FFit::prpaktf() {
    g.kdisp = 10;
    g.nint16 = 16;
    const int16_t slot = g.ipic;
    // A slot whose header line stands holds an installed model, which a refusal keeps.
    const bool hadModel = CFuncName.exists(slot);
    if (slot < 1 || slot > layouts::kMaxSlots)
        return refuse(slot, hadModel, layouts::limitMessage(slot, false, g.MP));
    // While a set-up is read, the reader makes the header lines; otherwise a slot with a header line
    // holds an installed model whose rows stand, and installing again would add a second set of rows.
    const bool reading = g.iOldProcess != 0 || g.iInputPar != 0 || g.iDemo != 0;
    if (hadModel && !reading)
        return refuse(slot, true,
                      "This function is installed already: \"Function\" adds a new one, \"DELETE\" starts "
                      "the model again");
    g.ifitclass = static_cast<int16_t>(std::nearbyint(g.ifonc / 100.0));
    const bool centred = g.sCnotC == "centered", notCentred = g.sCnotC == "not_centered";
    const bool ticked = hasDispersionBox(slot);
    const layouts::LayoutResult res =
        layouts::layoutOf(g.ifitclass, g.ityp(slot), notCentred, g.idimfunc, ticked, g.imask);
    if (res.refusal != layouts::Refusal::None)
        return refuse(slot, hadModel, layouts::refusalMessage(res.refusal));
    const layouts::Layout& L = res.layout;
    const std::string limit = layouts::limitMessage(slot, ticked && L.kdisp > 0, g.MP + L.count);
    if (!limit.empty()) return refuse(slot, hadModel, limit);

    if (centred) g.icetyp(slot) = 0;
    if (notCentred) g.icetyp(slot) = 1;
    if (slot <= g.idistrib.ubound()) g.idistrib(slot) = 0;
    g.nptyp(slot) = L.count;
    for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k) g.iparcode(slot, k) = L.code[k];
    if (L.kdisp > 0) g.kdisp = L.kdisp;

    const int16_t mp1 = g.MP;
    g.MP = static_cast<int16_t>(g.MP + L.count);
    // While a replay or a stored set-up is read, the reader creates the slot's controls itself.
    if (!reading) g.lstat = FitLoadFunc();
    g.lstat = FitLoadFuncPar(mp1, static_cast<int16_t>(g.MP - 1));
    g.istat = FFitWindows_f(mp1, static_cast<int16_t>(g.MP - 1));

    if (CheckDisp.exists(slot)) {
        // The two power laws of the two-dimensional list admit no size distribution.
        CheckDisp[slot].Visible(!(g.idimfunc == 2 && (g.ityp(slot) == 3 || g.ityp(slot) == 4)));
    }
    if (TParValue.exists(mp1)) TParValue[mp1].SetFocus();
    return 0;
}

int16_t FFit::prpakt3() {
    g.kdisp = 10;
    g.nint16 = 16;
    g.lstat = prpaktf();
    if (g.lstat == 2) return 2;

    int total = g.npbck;
    for (int k = 1; k <= g.nfunc; ++k) total += g.nptyp(k);
    g.MP = static_cast<int16_t>(total);
    g.nfuncx = g.nfunc;

    // The pseudo-functions follow the model functions, each in its own slot.
    auto newPseudoSlot = [](int16_t count) {
        g.nfuncx = static_cast<int16_t>(g.nfuncx + 1);
        g.nptyp(g.nfuncx) = count;
        for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k) g.iparcode(g.nfuncx, k) = 0;
    };
    auto centreParameter = [](int16_t code, int16_t position, bool hasValue, double value) {
        g.MP = static_cast<int16_t>(g.MP + 1);
        g.iparcode(g.nfuncx, position) = code;
        if (hasValue) g.parr(g.MP) = value;
        const auto [low, high] = layouts::centreBounds(g.parr(g.MP));
        g.parlim(g.MP, 1) = low;
        g.parlim(g.MP, 2) = high;
    };
    if (g.itilt != 0) {
        newPseudoSlot(1);
        g.iparcode(g.nfuncx, 1) = 12;
        g.MP = static_cast<int16_t>(g.MP + 1);
        g.parr(g.MP) = 0;
    }
    if (g.icentrefit != 0) {
        // The beam centre of the first data file.
        const int first = g.Nbc + 1;
        const double X = g.Centre(first), Y = g.Centre(first + 20);
        if (g.idimfunc < 2 && g.imask < 3) {
            newPseudoSlot(1);
            centreParameter(1, 1, g.imask == 1 || g.imask == 2, g.imask == 2 ? Y : X);
        } else {
            newPseudoSlot(2);
            centreParameter(8, 1, true, X);
            centreParameter(8, 2, true, Y);
        }
    }
    g.lstat = pwidc();
    return 0;
}
